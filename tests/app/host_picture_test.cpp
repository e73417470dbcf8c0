// The PBM and PNG readers of the host side: rows in the page's sense, interlaced PNG rows the
// same as plain ones, and a header that claims more than a page holds refused by its size
// before anything is sized from it.

#include "app/host_picture.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <array>
#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "app/host_file.h"
#include "app/pbm_file.h"
#include "app/png_file.h"

namespace talven {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// ---- PNG files made here: chunks by hand for hostile headers, libpng for whole pictures.

std::uint32_t crc32(const Bytes& bytes, std::size_t from) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::size_t i = from; i < bytes.size(); ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

void putBe32(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void chunk(Bytes& out, const char* type, const Bytes& data) {
    putBe32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    putBe32(out, crc32(out, typeAt));
}

// A PNG that is its header and an empty data chunk: a few bytes that claim a picture.
Bytes pngHeader(std::uint32_t width, std::uint32_t height, bool interlaced) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    putBe32(ihdr, width);
    putBe32(ihdr, height);
    ihdr.insert(ihdr.end(), {1, 0, 0, 0, static_cast<std::uint8_t>(interlaced ? 1 : 0)});
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", {});
    return png;
}

struct PngMaker {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::FILE* file = nullptr;
    ~PngMaker() {
        png_destroy_write_struct(&png, &info);
        if (file != nullptr) std::fclose(file);
    }
};

bool writeGreyPng(PngMaker& m, int width, int height, bool interlaced,
                  std::vector<png_bytep>& rows) {
    if (setjmp(png_jmpbuf(m.png))) return false;
    png_init_io(m.png, m.file);
    png_set_IHDR(m.png, m.info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                 8, PNG_COLOR_TYPE_GRAY, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(m.png, m.info);
    png_write_image(m.png, rows.data());  // all seven passes when interlaced
    png_write_end(m.png, nullptr);
    return true;
}

// An 8-bit grey picture of `grey(x, y)`, written by libpng.
Bytes greyPng(int width, int height, bool interlaced,
              const std::function<std::uint8_t(int, int)>& grey) {
    std::vector<Bytes> pels(static_cast<std::size_t>(height),
                            Bytes(static_cast<std::size_t>(width)));
    std::vector<png_bytep> rows;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) pels[y][x] = grey(x, y);
        rows.push_back(pels[y].data());
    }
    const auto path = std::filesystem::temp_directory_path() /
                      ("talven-grey-" + std::to_string(::getpid()) + ".png");
    {
        PngMaker m;
        m.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        m.info = png_create_info_struct(m.png);
        m.file = std::fopen(path.c_str(), "wb");
        EXPECT_TRUE(m.file != nullptr && writeGreyPng(m, width, height, interlaced, rows));
    }
    std::string error;
    const auto bytes = app::readHostFile(path, error);
    std::filesystem::remove(path);
    return bytes.value_or(Bytes{});
}

// Every row the reader gives, `rowBytes` each.
std::vector<Bytes> allRows(app::HostPictureReader& reader, std::size_t rowBytes) {
    std::vector<Bytes> rows;
    Bytes row(rowBytes, 0xEE);
    while (reader.row(row)) rows.push_back(row);
    return rows;
}

// ---- The tests.

TEST(HostPictureReaders, AHeaderLargerThanAPageIsRefusedBeforeAnythingIsSized) {
    using Open = std::unique_ptr<app::HostPictureReader> (*)(Bytes, std::string&);
    struct Case {
        const char* what;
        Open open;
        Bytes file;
        bool taken;
    };
    const Case cases[] = {
        {"a P4 one pel wider than a page", app::openPbm, bytesOf("P4\n8193 1\n"), false},
        {"a P1 one row higher than a page", app::openPbm, bytesOf("P1 1 32768\n"), false},
        {"a P4 of 524280 x 65535", app::openPbm, bytesOf("P4 524280 65535\n"), false},
        {"a P4 wider than 64 bits count", app::openPbm, bytesOf("P4 99999999999999999999999 1\n"),
         false},
        {"a P4 as large as a page", app::openPbm, bytesOf("P4\n8192 32767\n"), true},
        {"an interlaced PNG of 524280 x 65535", app::openPng, pngHeader(524280, 65535, true),
         false},
        {"a PNG one pel wider than a page", app::openPng, pngHeader(8193, 1, false), false},
        {"a PNG one row higher than a page", app::openPng, pngHeader(1, 32768, true), false},
        {"an interlaced PNG as large as a page", app::openPng, pngHeader(8192, 32767, true), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        const auto reader = c.open(c.file, error);
        if (!c.taken) {
            EXPECT_EQ(reader, nullptr);
            EXPECT_NE(error.find("too large"), std::string::npos) << error;
            EXPECT_EQ(error.find('\n'), std::string::npos) << error;
            continue;
        }
        ASSERT_NE(reader, nullptr) << error;
        EXPECT_EQ(reader->width(), 8192);
        EXPECT_EQ(reader->height(), 32767);
        // There are no rows behind the header: the first row is refused, not made up.
        Bytes row(1024);
        EXPECT_FALSE(reader->row(row));
    }
}

TEST(PbmReader, RowsComeInThePageSenseWithTheirPadPelsClear) {
    // 10 x 2: P4 rows of two bytes whose pad bits are set in the file; P1 the same pels.
    const std::string p4 = std::string("P4 # a comment\n10 2\n") + "\x5A\xFF\x0F\x80";
    const std::string p1 = "P1\n10 2\n0101101011\n0000111110\n";
    for (const std::string& file : {p4, p1}) {
        SCOPED_TRACE(file.substr(0, 2));
        std::string error;
        const auto reader = app::openPbm(bytesOf(file), error);
        ASSERT_NE(reader, nullptr) << error;
        // A row asked for wider than the picture gets clear bytes after it.
        EXPECT_EQ(allRows(*reader, 3),
                  (std::vector<Bytes>{{0xA5, 0x00, 0x00}, {0xF0, 0x40, 0x00}}));
    }
    // Cut to one byte, and a P4 whose data ends early gives what is there.
    std::string error;
    const auto cut = app::openPbm(bytesOf(p4.substr(0, p4.size() - 1)), error);
    ASSERT_NE(cut, nullptr) << error;
    EXPECT_EQ(allRows(*cut, 1), (std::vector<Bytes>{{0xA5}}));
    EXPECT_EQ(cut->error(), "");
}

TEST(PbmReader, GivesNoRowBeyondItsHeightNorAfterItsDataStops) {
    struct Case {
        const char* what;
        std::string file;
        std::vector<Bytes> rows;
    };
    const Case cases[] = {
        {"a P4 with bytes after its one row", std::string("P4 8 1\n") + "\x0F\xF0\xF0", {{0xF0}}},
        {"a P1 with digits after its one row", "P1 2 1 1 0 0 1", {{0x40}}},
        {"a P1 whose second row has a bad digit", "P1 2 3 1 0 0 2 1 1", {{0x40}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        const auto reader = app::openPbm(bytesOf(c.file), error);
        ASSERT_NE(reader, nullptr) << error;
        EXPECT_EQ(allRows(*reader, 1), c.rows);
        Bytes row(1);
        EXPECT_FALSE(reader->row(row));
    }
}

TEST(PbmReader, AFileReadThroughItsWindowGivesTheRowsOfItsBytes) {
    // Larger than the reader's 64 KB window, with rows that straddle its refills: a P4 of
    // random rows 1001 pels wide (76 KB), the same pels as P1 digits with comments between them,
    // and a header whose width has far more digits than a refill leaves behind.
    std::mt19937 random(9);
    std::string pels;
    const std::string header = "P4\n# made here\n1001 600\n";
    std::string p4 = header;
    std::string p1 = "P1\n1001\n# a comment\n600\n";
    for (int y = 0; y < 600; ++y) {
        for (int b = 0; b < 126; ++b) {
            auto byte = static_cast<std::uint8_t>(random());
            if (b == 125) byte &= 0x80;
            p4 += static_cast<char>(byte);
            for (int bit = 0; bit < 8 && b * 8 + bit < 1001; ++bit) {
                p1 += (byte >> (7 - bit) & 1) != 0 ? "1 " : "0 ";
            }
        }
        p1 += y % 7 == 0 ? "# row\n" : "\n";
    }
    const std::string longWidth =
        "P4 " + std::string(70000, '0') + "1001 600\n" + p4.substr(header.size());
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("talven-pbm-window-" + std::to_string(std::random_device()()) + ".pbm");
    for (const std::string& file : {p4, p1, longWidth}) {
        SCOPED_TRACE(file.substr(0, 2) + " of " + std::to_string(file.size()) + " bytes");
        {
            std::FILE* out = std::fopen(path.c_str(), "wb");
            ASSERT_NE(out, nullptr);
            std::fwrite(file.data(), 1, file.size(), out);
            std::fclose(out);
        }
        std::string error;
        const auto held = app::openPbm(bytesOf(p4), error);
        ASSERT_NE(held, nullptr) << error;
        const auto streamed = app::openPbm(app::openHostFile(path, "rb"), error);
        ASSERT_NE(streamed, nullptr) << error;
        EXPECT_EQ(streamed->width(), 1001);
        EXPECT_EQ(streamed->height(), 600);
        EXPECT_EQ(allRows(*streamed, 126), allRows(*held, 126));
        EXPECT_EQ(streamed->error(), "");
    }
    std::filesystem::remove(path);
}

TEST(PbmWriter, RowsInBatchesOfAnySizeBecomeTheFileOfTheirPels) {
    // 2001 pels (251 bytes a row, 7 pad pels) in rows 256 bytes apart, 1500 rows: 376 KB of PBM,
    // more than the writer gathers before it writes, in batches of 1 to 97 rows.
    constexpr int kWidth = 2001;
    constexpr int kHeight = 1500;
    constexpr std::size_t kStride = 256;
    constexpr std::size_t kRowBytes = 251;
    std::mt19937 random(5);
    Bytes page(kStride * kHeight);
    for (std::uint8_t& b : page) b = static_cast<std::uint8_t>(random());
    std::string expected = "P4\n2001 1500\n";
    for (int y = 0; y < kHeight; ++y) {
        for (std::size_t i = 0; i < kRowBytes; ++i) {
            auto b = static_cast<std::uint8_t>(~page[y * kStride + i]);
            if (i == kRowBytes - 1) b &= 0x80;
            expected += static_cast<char>(b);
        }
    }
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("talven-pbm-writer-" + std::to_string(std::random_device()()) + ".pbm");
    std::string error;
    auto writer = app::createPbm(path, kWidth, kHeight, error);
    ASSERT_NE(writer, nullptr) << error;
    Bytes rows = page;  // the writer may change its rows
    for (int y = 0, batch = 1; y < kHeight; y += batch, batch = batch * 7 % 97 + 1) {
        const int count = std::min(batch, kHeight - y);
        ASSERT_TRUE(
            writer->writeRows(std::span(rows).subspan(y * kStride, count * kStride), kStride));
    }
    ASSERT_TRUE(writer->finish()) << writer->error();
    std::ifstream in(path, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), {});
    std::filesystem::remove(path);
    EXPECT_EQ(written.size(), expected.size());
    EXPECT_TRUE(written == expected);
}

TEST(PngReader, InterlacedRowsAreThePlainOnes) {
    // 37 x 29, so that the passes end unevenly; grey levels on both sides of the half.
    auto grey = [](int x, int y) { return static_cast<std::uint8_t>((x * 37 + y * 101) % 256); };
    std::vector<Bytes> expected;
    for (int y = 0; y < 29; ++y) {
        Bytes row(5, 0);
        for (int x = 0; x < 37; ++x) {
            if (grey(x, y) >= 128) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
        expected.push_back(row);
    }
    for (const bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced ? "interlaced" : "plain");
        std::string error;
        auto reader = app::openPng(greyPng(37, 29, interlaced, grey), error);
        ASSERT_NE(reader, nullptr) << error;
        EXPECT_EQ(allRows(*reader, 5), expected);
        EXPECT_EQ(reader->error(), "");
        // Rows asked for narrower than the picture are its first bytes.
        reader = app::openPng(greyPng(37, 29, interlaced, grey), error);
        ASSERT_NE(reader, nullptr) << error;
        const std::vector<Bytes> cut = allRows(*reader, 2);
        ASSERT_EQ(cut.size(), expected.size());
        for (std::size_t y = 0; y < cut.size(); ++y) {
            EXPECT_EQ(cut[y], Bytes(expected[y].begin(), expected[y].begin() + 2)) << y;
        }
    }
}

TEST(PngReader, APictureWhoseDataBreaksOffSaysWhy) {
    auto grey = [](int x, int y) { return static_cast<std::uint8_t>(x * y); };
    for (const bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced ? "interlaced" : "plain");
        Bytes png = greyPng(64, 64, interlaced, grey);
        png.resize(png.size() / 2);
        std::string error;
        const auto reader = app::openPng(png, error);
        ASSERT_NE(reader, nullptr) << error;
        allRows(*reader, 8);
        EXPECT_NE(reader->error(), "");
    }
}

}  // namespace
}  // namespace talven
