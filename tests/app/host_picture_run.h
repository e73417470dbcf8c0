#pragma once
// What the PBM and PNG fuzz targets and the replay of their regression files share: the input
// is a whole file for the reader, read as the converter reads it, every row of its width and
// then again cut to half of it. The reader must refuse a header with a one-line reason, or
// take a picture a page can hold and give at most its rows, each padded with clear bytes and
// with its pad pels clear; whatever breaks that is named in `fault`.
//
// A PNG's chunk checksums are made right before it is read, so that changed bytes reach the
// decoding rather than the checksum test; files kept for replay are given as they were found.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/host_picture.h"
#include "app/pbm_file.h"
#include "app/png_file.h"

namespace talven::test {

enum class HostFormat : std::uint8_t { Pbm, Png };

struct HostReadOutcome {
    bool taken = false;
    std::string error;  // the refusal, or why the rows stopped
    int rows = 0;       // rows given in the first reading
    std::string fault;  // empty unless the reader broke its contract
};

inline std::uint32_t pngCrc(const std::uint8_t* bytes, std::size_t count) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::size_t i = 0; i < count; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Rewrites the checksum of every whole chunk after the signature.
inline void fixPngChecksums(std::vector<std::uint8_t>& png) {
    std::size_t at = 8;
    while (at + 12 <= png.size()) {
        const std::uint32_t length = std::uint32_t{png[at]} << 24 |
                                     std::uint32_t{png[at + 1]} << 16 |
                                     std::uint32_t{png[at + 2]} << 8 | png[at + 3];
        if (length > png.size() - at - 12) return;
        const std::uint32_t crc = pngCrc(&png[at + 4], std::size_t{4} + length);
        const std::size_t crcAt = at + 8 + length;
        for (int i = 0; i < 4; ++i) png[crcAt + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
        at = crcAt + 4;
    }
}

// Reads every row `rowBytes` long, checking what a row must be; returns the rows given.
inline int readEveryRow(app::HostPictureReader& reader, std::size_t rowBytes, std::string& fault) {
    const int width = reader.width();
    const std::size_t pictureBytes = (static_cast<std::size_t>(width) + 7) / 8;
    std::vector<std::uint8_t> row(rowBytes);
    int rows = 0;
    while (true) {
        std::fill(row.begin(), row.end(), std::uint8_t{0xA5});
        if (!reader.row(row)) break;
        if (++rows > reader.height()) {
            fault = "more rows than the header's " + std::to_string(reader.height());
            return rows;
        }
        for (std::size_t i = pictureBytes; i < row.size(); ++i) {
            if (row[i] != 0) fault = "a byte after the picture's row is not clear";
        }
        if (width % 8 != 0 && pictureBytes <= row.size() &&
            (row[pictureBytes - 1] & (0xFF >> (width % 8))) != 0) {
            fault = "a pad pel of the row is set";
        }
        if (!fault.empty()) return rows;
    }
    if (reader.row(row)) fault = "a row after the reader said there were none";
    return rows;
}

inline HostReadOutcome readHostPicture(HostFormat format, std::span<const std::uint8_t> data) {
    HostReadOutcome outcome;
    auto open = [&](std::string& error) {
        std::vector<std::uint8_t> bytes(data.begin(), data.end());
        if (format == HostFormat::Png) {
            fixPngChecksums(bytes);
            return app::openPng(std::move(bytes), error);
        }
        return app::openPbm(std::move(bytes), error);
    };
    std::unique_ptr<app::HostPictureReader> reader = open(outcome.error);
    if (!reader) {
        if (outcome.error.empty() || outcome.error.find('\n') != std::string::npos) {
            outcome.fault = "a refusal that is not one line: '" + outcome.error + "'";
        }
        return outcome;
    }
    outcome.taken = true;
    const int width = reader->width();
    const int height = reader->height();
    if (width < 1 || static_cast<std::uint64_t>(width) > app::kMostPicturePels || height < 1 ||
        static_cast<std::uint64_t>(height) > app::kMostPictureRows) {
        outcome.fault = "a picture no page holds was taken: " + std::to_string(width) + " x " +
                        std::to_string(height);
        return outcome;
    }
    const auto rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
    // One byte more than the row, to see that it comes clear.
    outcome.rows = readEveryRow(*reader, rowBytes + 1, outcome.fault);
    outcome.error = reader->error();
    if (!outcome.fault.empty()) return outcome;
    std::string ignored;
    reader = open(ignored);
    if (reader) readEveryRow(*reader, (rowBytes + 1) / 2, outcome.fault);
    return outcome;
}

}  // namespace talven::test
