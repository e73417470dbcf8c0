#pragma once
// The codec contract's records: the header buffer, the transfer window, the file's rows and
// bytes per row, the installed row decoder, the display palette the codecs load and save, the
// format list's remembered positions, and the callbacks through which a codec asks the user
// interface (a keyboard poll, a question) without knowing it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talven {

struct System;
struct RowStream;

// The header bytes are stored from the buffer's third byte on; the first two are scratch for
// readers that read a length word in front of them. 512 bytes hold the largest header a
// reading entry asks for.
inline constexpr std::size_t kHeaderScratchBytes = 2;
inline constexpr std::size_t kLargestReadHeader = 512;
inline constexpr std::size_t kHeaderBufferBytes = kHeaderScratchBytes + kLargestReadHeader;

// Where a transfer is: not set up yet, at the start of a row, inside the part of a row that is
// copied, inside the part that falls right of the window, or finished (all rows done, or the
// user pressed Esc).
enum class WindowState : std::uint8_t {
    NotSetUp = 0,
    RowStart = 1,
    InCopy = 2,
    InSkip = 3,
    Finished = 5,
};

// The page rectangle a transfer goes through and its cursor. The corners are those of a range
// (either order); the rest is worked out when the window is set up.
struct TransferWindow {
    std::int16_t leftByte = 0;
    std::int16_t rightByte = 0;
    std::uint8_t rightBits = 0;  // pels of the right byte column inside the range; 0 = none
    std::int16_t topRow = 0;
    std::int16_t bottomRow = 0;

    // Bytes of each file row placed into the page, bytes of it that fall right of the window
    // (for a writer: zero bytes appended to each fetched row), rows that go through.
    std::uint16_t copyWidth = 0;
    std::uint16_t skipWidth = 0;
    std::uint16_t rowCount = 0;

    // Cursor: the band of the current page row (through the primary cursor of the page store)
    // and the offset of the window's left column in that row inside the band.
    std::int16_t band = 0;
    std::uint32_t offset = 0;
    std::uint16_t rowsDone = 0;
    std::uint32_t rowBytesDone = 0;  // bytes of the current file row taken so far
    WindowState state = WindowState::NotSetUp;
};

// The 16 EGA palette registers and the overscan register as the codecs last loaded them
// (the palette registers cannot be read back from an EGA, so the system keeps its own copy).
inline constexpr std::array<std::uint8_t, 17> kStartPalette = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38,
    0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x00,
};

// Decodes one row's worth (or what it can) from the input window; false when the data is bad
// or ended. Installed by a readHeader; the state it carries between rows lives in the closure.
using RowDecoder = std::function<bool(System&, RowStream&)>;
// Host-side watcher of a transfer (progress reports of the batch converter); called after
// each placement and each batch of fetched rows.
using TransferObserver = std::function<void(const TransferWindow&)>;
// The keyboard poll of a transfer, installed by the user interface: false when the user asks
// to stop (Esc). `amount` is the bytes moved since the last poll, for the hourglass.
using TransferPoll = std::function<bool(System&, std::uint32_t amount)>;

// A question a reader puts to the user: a framed panel at a place of the screen, answered with
// Enter (true) or Esc (false).
struct CodecQuestion {
    std::string_view text;
    int x = 0;
    int y = 0;
};
using CodecAsk = std::function<bool(System&, const CodecQuestion&)>;
// A question a writer puts to the user whose answer is a character: the character code of the
// key pressed (0 to 255), or nothing for Esc.
using CodecAskCharacter = std::function<std::optional<std::uint8_t>(System&, const CodecQuestion&)>;
// The page a reader of a file of several pages asks for: the text the user typed at the page
// prompt, or nothing when the user pressed Esc.
using CodecPageAsk = std::function<std::optional<std::string>(System&)>;

// The positions of the format list each command remembers (READ and INFO share one).
struct FormatListMemory {
    std::uint8_t readInfo = 0;
    std::uint8_t merge = 0;
    std::uint8_t save = 0;
};

struct CodecState {
    std::array<std::uint8_t, kHeaderBufferBytes> headerBuffer{};
    TransferWindow window;
    std::uint16_t fileRowBytes = 0;
    std::uint16_t fileRows = 0;
    std::uint16_t fileWidth = 0;
    // A colour picture as its reader placed it: `filePlanes` page rows for each picture row,
    // plane k in row k, and the colour of each number the placed bits of a pel make (bit k
    // from plane k) as 8-bit red, green and blue (empty when the file gives none). A reader that
    // places one row per picture row leaves 1 and no colours. Kept for the converter, which writes
    // the picture in colour or by its colours' lightness.
    std::uint8_t filePlanes = 1;
    // Bits of a pel's colour number packed into a row, the leftmost pel in the top bits (DEGAS's
    // low and medium resolutions); 1 for a picture of one bit a pel or of planes.
    std::uint8_t filePelBits = 1;
    std::vector<std::array<std::uint8_t, 3>> fileColours;
    // The pel width a writer stores, when the picture's own is known and narrower than the
    // window's whole bytes (the converter gives it); 0 for the window's whole bytes, as SAVE
    // writes a range.
    std::uint16_t writeWidth = 0;
    // The name a writer stores inside the file (MacBinary's), when it is not the file's DOS
    // name: the converter gives the output's own host name.
    std::string storedName;
    bool xorPlacement = false;
    RowDecoder rowDecoder;
    TransferObserver observer;
    // What the codecs ask of the user interface. Without a poll a transfer runs to its end;
    // without an answer a question is answered No (a character question as with Esc), and the
    // page question with page 1.
    TransferPoll poll;
    CodecAsk ask;
    CodecAskCharacter askCharacter;
    CodecPageAsk askPage;
    // The poll stopped the last transfer, or a writer's question was answered with Esc (the
    // user pressed Esc); cleared as a transfer starts.
    bool aborted = false;
    // Why a writer refused the range before writing anything (a fixed text of the writer, shown
    // by the file commands in a panel); empty otherwise, and cleared as a save starts.
    std::string_view refusal;
    std::array<std::uint8_t, 17> palette = kStartPalette;
    // Set by a reader that loaded `palette`; the file commands program the card with it.
    bool paletteLoaded = false;
    // Lines the information panel shows under the geometry, set by a reader whose header says
    // more than the geometry (one that places no picture data says so); cleared as a read
    // starts.
    std::string_view infoNote;
    // The screen layout a BLOAD choice selected (its access class − 10) and the font slot an
    // SQZ font choice selected (its access class − 21).
    std::uint8_t screenLayout = 0;
    std::uint8_t fontSlot = 0;
    FormatListMemory remembered;
};

}  // namespace talven
