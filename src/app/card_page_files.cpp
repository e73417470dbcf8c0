/*
 * Writes each ejected card page to a host file of its own, as PBM or as PNG. The page count picks
 * the file name, and the base name's extension picks the writer, so all pages of one object share
 * a format. Either writer reports failure through the error string, and the count advances only
 * once a page is completely written.
 */
#include "app/card_page_files.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "app/host_file.h"
#include "app/png_file.h"

namespace talven::app {

namespace {

bool endsInPng(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    // The unsigned char parameter matters: tolower is undefined for the negative values a plain
    // char can hold.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".png";
}

// The card's rows are PBM's rows already (a set bit black, the pad pels clear), so the file is
// its header and the page in one write.
bool writePbm(const std::filesystem::path& path, std::span<const std::uint8_t> rows,
              std::string& error) {
    HostFile file = openHostFile(path, "wb");
    if (!file) {
        error = hostError(path);
        return false;
    }
    const std::string head = "P4\n" + std::to_string(platform::kCardPagePels) + " " +
                             std::to_string(platform::kCardPageRows) + "\n";
    const bool written = std::fwrite(head.data(), 1, head.size(), file.get()) == head.size() &&
                         std::fwrite(rows.data(), 1, rows.size(), file.get()) == rows.size();
    // Buffered bytes may reach the disk only at the close, so its result counts as part of the
    // write. release() gives up ownership first, which prevents a second close.
    const bool closed = std::fclose(file.release()) == 0;
    if (!written || !closed) {
        error = hostError(path);
        return false;
    }
    return true;
}

bool writePngPage(const std::filesystem::path& path, std::span<const std::uint8_t> rows,
                  std::string& error) {
    const std::unique_ptr<HostPictureWriter> writer =
        createPng(path, platform::kCardPagePels, platform::kCardPageRows, error);
    if (!writer) return false;
    // The PNG writer takes rows in the page's sense, a set bit white.
    std::vector<std::uint8_t> light(rows.size());
    // Inverting also turns the clear pad pels white: 80h, one black pel, becomes 7Fh.
    std::transform(rows.begin(), rows.end(), light.begin(),
                   [](std::uint8_t b) { return static_cast<std::uint8_t>(~b); });
    if (!writer->writeRows(light, platform::kCardRowBytes) || !writer->finish()) {
        error = path.string() + ": " + writer->error();
        return false;
    }
    return true;
}

}  // namespace

std::filesystem::path CardPageFiles::pageFile(int number) const {
    if (number <= 1) return file_;
    std::filesystem::path named = file_;
    // Only the last extension is split off: a.b.png gives a.b-2.png for page 2, and a bare page
    // gives page-2.
    named.replace_filename(file_.stem().string() + "-" + std::to_string(number) +
                           file_.extension().string());
    return named;
}

bool CardPageFiles::writePage(std::span<const std::uint8_t> rows, std::string& error) {
    const std::filesystem::path path = pageFile(written_ + 1);
    const bool written =
        endsInPng(file_) ? writePngPage(path, rows, error) : writePbm(path, rows, error);
    if (!written) {
        std::error_code ignored;
        // Removal errors are dropped so that the caller still gets the write's own error. The
        // count stays put, so the next call tries the same name again.
        std::filesystem::remove(path, ignored);
        return false;
    }
    ++written_;
    return true;
}

}  // namespace talven::app
