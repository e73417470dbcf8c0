// The file layer on a virtual PC without start-up: exact-length reads and writes, read-only
// files, the byte reader's window, seeks, the overwrite question of createFile, and saves that
// keep the old file until the new one is complete.

#include "core/file_access.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "core/startup_state.h"
#include "core/unwinds.h"
#include "support/test_system.h"

namespace talven {
namespace {

using test::TestSystem;

// Writes straight to the host directory, past the virtual DOS, and in binary mode so that no byte
// changes on the way. An existing file is replaced as a whole, which lets a loop of cases begin
// again from known contents.
void writeHostFile(const std::filesystem::path& path, std::string_view contents) {
    std::ofstream out(path, std::ios::binary);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
}

// A missing file also reads as an empty string, so an empty result alone does not tell an empty
// file from an absent one.
std::string readHostFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Comparing the whole set of names, rather than asking for one file, also catches a temporary file
// left behind under a name the test does not know.
std::set<std::string> hostNames(const std::filesystem::path& directory) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// The span only borrows the characters. The callers pass string literals, which outlive the call.
std::span<const std::uint8_t> bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Distinct byte values, so a skipped, repeated or shifted byte shows.
std::string pattern(std::size_t size) {
    std::string s(size, '\0');
    // 7 is odd, so i * 7 runs through all 256 values before it repeats. The term i / 251 adds one
    // more every 251 bytes, so blocks 256 bytes apart differ too: byte 0 is 0, while byte 256 is
    // (1792 + 1) % 256 = 1.
    for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7 + i / 251) % 256);
    return s;
}

// BIOS key codes of the answers to the overwrite question.
constexpr std::uint16_t kKeyY = 0x1559;
// The low byte is the character and the high byte the scan code, so Y and y share 15h and differ
// only in 59h against 79h.
constexpr std::uint16_t kKeyLowerY = 0x1579;
constexpr std::uint16_t kKeyN = 0x314E;
constexpr std::uint16_t kKeyLowerN = 0x316E;
// X and Q are no answers to the question. They stand in front of a real answer to show that the
// prompt goes on waiting.
constexpr std::uint16_t kKeyX = 0x2D78;
constexpr std::uint16_t kKeyQ = 0x1071;

// GoogleTest builds a new fixture for each test, so the virtual PC, its drive C and the recorded
// texts do not carry over from one test to the next. Cases looped inside one test do share them
// and must reset what they use.
class FileAccess : public ::testing::Test {
protected:
    FileAccess() : io_(kIoBufferBytes, 0xEE) {
        system().start.ioBuffer = io_;
        // Texts sent to the screen are recorded with their position. The bytes are copied into a
        // string because the span belongs to the caller of the trace.
        bench_.machine().setScreenTextTrace([this](int x, int y, std::span<const std::uint8_t> t) {
            texts_.push_back({x, y, std::string(t.begin(), t.end())});
        });
    }

    System& system() { return bench_.system(); }
    platform::Dos& dos() { return bench_.machine().dos(); }
    const std::filesystem::path& drive() const { return bench_.driveC(); }
    // Keys must be queued before the call that asks, since nobody types while it runs. The
    // assertion ends only this helper, not the test that called it.
    void keys(std::initializer_list<std::uint16_t> codes) {
        for (std::uint16_t code : codes) ASSERT_TRUE(bench_.machine().keyboard().push(code));
    }
    // openFile takes no path: it works on the file specification held in the system, so
    // setFileSpec has to come first.
    bool open(std::string_view path) {
        setFileSpec(system(), path);
        return openFile(system());
    }

    struct Text {
        int x;
        int y;
        std::string text;
    };

    TestSystem bench_;
    std::vector<std::uint8_t> io_;
    std::vector<Text> texts_;
};

// The file has 100 bytes and 128 are asked for. The read counts as failed, yet the 100 bytes are
// delivered and counted, so a caller can still use a short last block.
TEST_F(FileAccess, ShortReadFailsWithTheBytesThatWereThereAndTheirCount) {
    const std::string contents = pattern(100);
    writeHostFile(drive() / "A.DAT", contents);
    ASSERT_TRUE(open("C:\\A.DAT"));
    std::vector<std::uint8_t> destination(128, 0xEE);
    std::uint16_t count = 0;
    EXPECT_FALSE(readBlock(system(), destination, count));
    EXPECT_EQ(count, 100);
    EXPECT_EQ(std::string(destination.begin(), destination.begin() + 100), contents);
    EXPECT_EQ(destination[100], 0xEE);  // nothing past what was read
    // At the end nothing more comes.
    EXPECT_FALSE(readBlock(system(), std::span(destination).first(1), count));
    // count still held 100 from the first read, so the zero shows that it is set on a failed read
    // as well.
    EXPECT_EQ(count, 0);
    // An exact read succeeds.
    ASSERT_TRUE(seek(system(), 0).has_value());
    EXPECT_TRUE(readBlock(system(), std::span(destination).first(100), count));
    EXPECT_EQ(count, 100);
}

TEST_F(FileAccess, WriteOfNothingFailsAndLeavesTheFileAlone) {
    writeHostFile(drive() / "A.DAT", "ABCDEF");
    ASSERT_TRUE(open("C:\\A.DAT"));
    // A DOS write of no bytes would cut the file at the position.
    EXPECT_FALSE(writeBlock(system(), {}));
    // The position is still 0, so the two bytes replace AB and the other four stay. Had the empty
    // write reached DOS, the file would have been cut to nothing and would now hold only "xy".
    EXPECT_TRUE(writeBlock(system(), bytes("xy")));
    closeFile(system());
    EXPECT_EQ(readHostFile(drive() / "A.DAT"), "xyCDEF");
    EXPECT_FALSE(writeBlock(system(), bytes("z")));  // no file open
}

TEST_F(FileAccess, AReadOnlyFileOpensForReadingAndRefusesWrites) {
    writeHostFile(drive() / "RO.DAT", "ro");
    ::chmod((drive() / "RO.DAT").c_str(), 0444);
    // The open has to succeed although writing is not permitted. The refusal comes later, from
    // writeBlock.
    ASSERT_TRUE(open("C:\\RO.DAT"));
    std::array<std::uint8_t, 2> got{};
    std::uint16_t count = 0;
    EXPECT_TRUE(readBlock(system(), got, count));
    EXPECT_EQ(got[0], 'r');
    EXPECT_FALSE(writeBlock(system(), bytes("z")));
    closeFile(system());
    EXPECT_EQ(readHostFile(drive() / "RO.DAT"), "ro");
}

TEST_F(FileAccess, AFailedOpenClosesTheFileOpenBeforeIt) {
    writeHostFile(drive() / "A.DAT", "a");
    ASSERT_TRUE(open("C:\\A.DAT"));
    // The handle is kept here because the failed open sets currentFile to 0.
    const std::uint16_t first = system().files.currentFile;
    EXPECT_FALSE(open("C:\\NONE.DAT"));
    EXPECT_EQ(system().files.currentFile, 0);
    // Closing the old handle once more must be an error. That proves DOS really closed it, and
    // that the file layer did not merely forget its number.
    EXPECT_EQ(dos().close(first), platform::DosError::InvalidHandle);
}

TEST_F(FileAccess, ByteReaderRefillsItsWindowAndKeepsFailingAtTheEnd) {
    // Two full windows and a rest of 1234 bytes give three refills, at offsets 0, kByteWindowBytes
    // and 2 * kByteWindowBytes, with the last one only partly filled.
    const std::size_t size = 2 * kByteWindowBytes + 1234;
    const std::string contents = pattern(size);
    writeHostFile(drive() / "B.DAT", contents);
    ASSERT_TRUE(open("C:\\B.DAT"));
    ByteWindow window;
    int refills = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const std::optional<std::uint8_t> byte = readByte(system(), window);
        ASSERT_TRUE(byte.has_value()) << i;
        ASSERT_EQ(*byte, static_cast<std::uint8_t>(contents[i])) << i;
        // The reader sets the flag on a refill and does not take it back, so the caller clears it
        // to notice the next one.
        if (window.refilled) {
            ++refills;
            window.refilled = false;
            // A refill happens exactly at each window's first byte.
            EXPECT_EQ(i % kByteWindowBytes, 0u) << i;
            EXPECT_EQ(window.position, kByteWindowStart + 1);
        }
    }
    EXPECT_EQ(refills, 3);
    // The end follows the bytes that really arrived, not the size of the window.
    EXPECT_EQ(window.end, kByteWindowStart + 1234);
    for (int again = 0; again < 3; ++again) {
        EXPECT_FALSE(readByte(system(), window).has_value());
        EXPECT_FALSE(window.refilled);
        // A failed refill leaves position equal to end. The next call therefore tries the file
        // again and cannot hand out stale bytes from the window.
        EXPECT_EQ(window.position, window.end);
    }
    // Position equal to end forces a refill: after a seek the reader starts over.
    ASSERT_EQ(seek(system(), 3), 3u);
    EXPECT_EQ(readByte(system(), window), static_cast<std::uint8_t>(contents[3]));
    EXPECT_TRUE(window.refilled);
    // A place the caller broke is refilled, never read outside the window.
    window.position = 100;
    // The refill after the seek took a full window from offset 3, so the file now stands at 3 +
    // kByteWindowBytes. Repairing the broken place reads on from there, which is why the next byte
    // is that one and not contents[4].
    window.end = 40000;
    EXPECT_EQ(readByte(system(), window),
              static_cast<std::uint8_t>(contents[3 + kByteWindowBytes]));
}

TEST_F(FileAccess, SeekMovesFromTheStartTheCurrentPlaceAndTheEnd) {
    const std::string contents = pattern(50);
    writeHostFile(drive() / "S.DAT", contents);
    EXPECT_FALSE(seek(system(), 0).has_value());  // no file open
    ASSERT_TRUE(open("C:\\S.DAT"));
    EXPECT_EQ(seek(system(), 20), 20u);
    // 20 - 5 = 15. The two-byte read that follows checks that the DOS position moved as well, not
    // only the returned number.
    EXPECT_EQ(seek(system(), -5, platform::SeekOrigin::Current), 15u);
    std::array<std::uint8_t, 2> two{};
    std::uint16_t count = 0;
    ASSERT_TRUE(readBlock(system(), two, count));
    EXPECT_EQ(two[0], static_cast<std::uint8_t>(contents[15]));
    // The file has 50 bytes, so one before the end is offset 49.
    EXPECT_EQ(seek(system(), -1, platform::SeekOrigin::End), 49u);
    // 49 - 100 would lie before the start of the file, and such a seek gives no value.
    EXPECT_FALSE(seek(system(), -100, platform::SeekOrigin::Current).has_value());
}

TEST_F(FileAccess, CreateAsksBeforeWritingOverAFile) {
    struct Case {
        const char* name;
        std::initializer_list<std::uint16_t> answer;
        bool created;
    };
    const Case cases[] = {
        {"other keys are ignored, n refuses", {kKeyX, kKeyQ, kKeyLowerN}, false},
        {"N refuses", {kKeyN}, false},
        {"Y truncates", {kKeyX, kKeyY}, true},
        {"y truncates", {kKeyLowerY}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old contents are written anew for each case, because a case that agrees leaves the
        // file empty.
        writeHostFile(drive() / "OLD.PCX", "old contents");
        texts_.clear();
        keys(c.answer);
        setFileSpec(system(), "C:\\OLD.PCX");
        EXPECT_EQ(createFile(system()), c.created);
        // currentFile is 0 exactly when no file is open, so a refusal must not leave a handle
        // behind.
        EXPECT_EQ(system().files.currentFile != 0, c.created);
        closeFile(system());
        EXPECT_EQ(readHostFile(drive() / "OLD.PCX"), c.created ? "" : "old contents");
        // A key left over would answer the question of the next case, so this check stops the test
        // at once.
        ASSERT_FALSE(bench_.machine().keyboard().peekKey().has_value());  // every key was read
        ASSERT_FALSE(texts_.empty());
        EXPECT_EQ(texts_.front().text, "C:\\OLD.PCX already exists. Write over it? (y/n)");
        EXPECT_EQ(texts_.front().x, 64);
        EXPECT_EQ(texts_.front().y, 64);
    }
    // A new name is created without a question (a key read here would throw).
    texts_.clear();
    setFileSpec(system(), "C:\\NEW.PCX");
    EXPECT_TRUE(createFile(system()));
    closeFile(system());
    EXPECT_TRUE(texts_.empty());
    EXPECT_TRUE(std::filesystem::exists(drive() / "NEW.PCX"));
}

// How a save through createFileForSave ends, and what is on the disk afterwards.
enum class SaveEnd { Commit, DiskFull, Abandon, Unwind };

TEST_F(FileAccess, SaveReplacesTheOldFileOnlyWhenItIsComplete) {
    struct Case {
        const char* name;
        SaveEnd end;
        const char* result;  // contents of OLD.PCX afterwards
    };
    const Case cases[] = {
        {"commit", SaveEnd::Commit, "new"},
        {"a full disk", SaveEnd::DiskFull, "old contents"},
        {"abandoned", SaveEnd::Abandon, "old contents"},
        {"an unwind", SaveEnd::Unwind, "old contents"},
    };
    // A handler on interrupt 24h, which the unwind's quiet clean-up must give back.
    int prompts = 0;
    // The handler counts its calls and answers Fail. The count must stay 0 through all four saves
    // and become 1 only at the deliberate fault after the loop.
    dos().exchangeCriticalErrorHandler([&](const platform::CriticalError&) {
        ++prompts;
        return platform::CriticalAction::Fail;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeHostFile(drive() / "OLD.PCX", "old contents");
        keys({kKeyY});
        setFileSpec(system(), "C:\\OLD.PCX");
        try {
            // The guard lives inside the try block, so its destructor has run before the checks
            // below. In the unwind case neither commitSave nor abandonSave is called, and the
            // guard alone has to remove the unfinished save.
            SaveGuard guard(system());
            ASSERT_TRUE(createFileForSave(system()));
            // The data goes to a temporary file, but the specification must go on naming the file
            // the user chose.
            EXPECT_EQ(fileSpecPath(system()), "C:\\OLD.PCX");
            if (c.end == SaveEnd::DiskFull) {
                dos().injectFault('C', platform::InjectedFault::DiskFull);
                EXPECT_FALSE(writeBlock(system(), bytes("new")));
            } else {
                ASSERT_TRUE(writeBlock(system(), bytes("new")));
            }
            // Meanwhile the old file is whole.
            EXPECT_EQ(readHostFile(drive() / "OLD.PCX"), "old contents");
            switch (c.end) {
                case SaveEnd::Commit:
                    EXPECT_TRUE(commitSave(system()));
                    break;
                case SaveEnd::DiskFull:
                case SaveEnd::Abandon:
                    abandonSave(system());
                    break;
                case SaveEnd::Unwind:
                    // No break is needed: endCommand leaves by throwing EndCommand, which passes
                    // the guard on its way to the handler below.
                    endCommand();
            }
        } catch (const EndCommand&) {
        }
        EXPECT_EQ(readHostFile(drive() / "OLD.PCX"), c.result);
        // Whichever way the save ended, the temporary file must be gone: renamed after a commit,
        // deleted otherwise.
        EXPECT_EQ(hostNames(drive()), std::set<std::string>{"OLD.PCX"});
        EXPECT_EQ(system().files.currentFile, 0);
        EXPECT_FALSE(system().files.save.active);
    }
    dos().injectFault('C', platform::InjectedFault::DriveNotReady);
    setFileSpec(system(), "C:\\OLD.PCX");
    EXPECT_FALSE(openFile(system()));
    // One call shows that the handler is in place again after the quiet clean-up, and that the
    // saves themselves did not reach it.
    EXPECT_EQ(prompts, 1);
}

TEST_F(FileAccess, SaveThatCannotStartLeavesTheDiskAsItWas) {
    writeHostFile(drive() / "OLD.PCX", "old contents");
    writeHostFile(drive() / "RO.PCX", "read only");
    ::chmod((drive() / "RO.PCX").c_str(), 0444);
    // Taken after both files exist, so the comparison at the end finds any file that a refused
    // save added or removed.
    const std::set<std::string> before = hostNames(drive());

    // A write-protected disk (no handler: the create fails).
    dos().injectFault('C', platform::InjectedFault::WriteProtect);
    keys({kKeyY});
    setFileSpec(system(), "C:\\OLD.PCX");
    EXPECT_FALSE(createFileForSave(system()));
    // A read-only file cannot be replaced, as createFile could not truncate it.
    keys({kKeyY});
    setFileSpec(system(), "C:\\RO.PCX");
    EXPECT_FALSE(createFileForSave(system()));
    // "N" to the question.
    keys({kKeyN});
    setFileSpec(system(), "C:\\OLD.PCX");
    EXPECT_FALSE(createFileForSave(system()));
    // A pattern is no name to save under.
    setFileSpec(system(), "C:\\*.PCX");
    // No key is queued for this call, so the pattern must be refused before any question is asked.
    EXPECT_FALSE(createFileForSave(system()));

    EXPECT_EQ(hostNames(drive()), before);
    EXPECT_EQ(readHostFile(drive() / "OLD.PCX"), "old contents");
    EXPECT_EQ(system().files.currentFile, 0);
}

TEST_F(FileAccess, SaveOfANewNameWritesItDirectlyAndAbandoningRemovesIt) {
    // Abandoning comes first because it removes the file. After a commit the name would exist, and
    // the second round would meet the overwrite question with no key queued.
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit);
        setFileSpec(system(), "C:\\FRESH.PCX");
        ASSERT_TRUE(createFileForSave(system()));  // no question: a key read would throw
        ASSERT_TRUE(writeBlock(system(), bytes("fresh")));
        if (commit) {
            EXPECT_TRUE(commitSave(system()));
        } else {
            abandonSave(system());
        }
        EXPECT_EQ(std::filesystem::exists(drive() / "FRESH.PCX"), commit);
    }
    EXPECT_EQ(readHostFile(drive() / "FRESH.PCX"), "fresh");
    // Nothing else lies on the drive, so a save under a new name leaves no temporary file either.
    EXPECT_EQ(hostNames(drive()), std::set<std::string>{"FRESH.PCX"});
}

TEST_F(FileAccess, SaveOverAFileOfTheTemporaryNameUsesAnotherOne) {
    writeHostFile(drive() / "TALVEN.$$$", "old");
    keys({kKeyY});
    // The lower-case name must find the upper-case file, as DOS names ignore case. That file
    // exists, so the question is asked and needs the queued Y.
    setFileSpec(system(), "C:\\talven.$$$");
    ASSERT_TRUE(createFileForSave(system()));
    ASSERT_TRUE(writeBlock(system(), bytes("new")));
    // A save that used this same name for its temporary file would already have cut the old
    // contents here, before the commit.
    EXPECT_EQ(readHostFile(drive() / "TALVEN.$$$"), "old");
    ASSERT_TRUE(commitSave(system()));
    EXPECT_EQ(readHostFile(drive() / "TALVEN.$$$"), "new");
    EXPECT_EQ(hostNames(drive()), std::set<std::string>{"TALVEN.$$$"});
}

}  // namespace
}  // namespace talven
