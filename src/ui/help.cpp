/*
 * Runs the help viewer and shows the version panel. showHelp stores the wrapped topic in
 * system.picker.helpTopic, switches the font for the length of runViewer, and then redraws the
 * page window. Inside the loop the marker and the text are separate: moving keys shift the marker,
 * while Enter or a label's letter draws a text. The marker is kept by inversion, so it must be
 * inverted once at the old topic and once at the new one for each move.
 */
#include "ui/help.h"

#include "core/system.h"
#include "display/refresh.h"
#include "display/screen_text.h"
#include "platform/ascii.h"
#include "ui/help_texts.h"
#include "ui/keys.h"
#include "ui/text_output.h"

namespace talven {

namespace {

constexpr int kViewerFont = 1;  // 8 pels high
constexpr int kPictureX = 48;
constexpr int kPictureY = 0;
constexpr int kTextX = 104;
constexpr int kTextY = 8;
constexpr int kMarkerCells = 4;
constexpr int kMarkerStep = 8;
constexpr int kColumnTopics = 3;  // topics 0-2 on the left, 3-5 on the right

constexpr int kVersionX = 128;
constexpr int kVersionY = 136;

// The viewer draws with font 1 whatever the caller used, and gives the caller's font back
// however the viewer is left.
class ViewerFont {
public:
    explicit ViewerFont(System& system) : system_(system), saved_(system.fonts.currentFont) {
        system_.fonts.currentFont = kViewerFont;
    }
    // A copy would restore the font a second time, when it is destroyed.
    ViewerFont(const ViewerFont&) = delete;
    ViewerFont& operator=(const ViewerFont&) = delete;
    ~ViewerFont() { system_.fonts.currentFont = saved_; }

private:
    System& system_;
    int saved_;
};

int wrapTopic(int topic) {
    // The remainder of a negative number is negative in C++, so kTopics is added before the second
    // remainder: -1 gives -1, then 5, and 7 gives 1.
    return ((topic % help::kTopics) + help::kTopics) % help::kTopics;
}

// Inverts the four cells of a topic's vertical label; drawn twice, the marker is gone.
void invertMarker(System& system, int topic) {
    const help::TopicLabel& label = help::topicLabel(topic);
    for (int i = 0; i < kMarkerCells; ++i) {
        // For topic 0 the cells lie at x 80 and y 24, 32, 40 and 48, one for each letter of the
        // label.
        setTextCursor(system, label.markerX, label.markerY + i * kMarkerStep, 0);
        invertCells(system, 1);
    }
}

void drawTopicText(System& system, int topic) {
    // The row spacing comes from the current font, so ViewerFont has to be in force by now.
    const int lineHeight = system.fonts.current().height();
    const auto& text = help::topicText(topic);
    for (int i = 0; i < help::kTextLines; ++i) {
        setTextCursor(system, kTextX, kTextY + i * lineHeight, kTextX);
        drawChars(system, text[static_cast<std::size_t>(i)], help::kTextCells);
    }
}

// The topic a letter key opens, if any.
int topicOfLetter(std::uint8_t character) {
    character = platform::asciiUpper(character);
    for (int topic = 0; topic < help::kTopics; ++topic) {
        const char letter = help::topicLabel(topic).letter;
        // QUIT's zero letter is skipped, so a key without a character cannot match it.
        if (letter != '\0' && static_cast<std::uint8_t>(letter) == character) return topic;
    }
    return -1;
}

// Runs the viewer's key loop until the user leaves.
void runViewer(System& system) {
    // This is a reference, so each move is kept in the picker state.
    std::uint16_t& topic = system.picker.helpTopic;
    setTextCursor(system, kPictureX, kPictureY, kPictureX);
    showText(system, help::indexPicture());
    invertMarker(system, topic);
    drawTopicText(system, topic);
    for (;;) {
        const KeyEvent e = readKey(system);
        const bool leftColumn = topic < kColumnTopics;
        // A signed copy lets a step go below 0 until wrapTopic corrects it. From topic 0, up gives
        // -1 and then 5; stored unsigned first, it would be 65535 and wrap to 3.
        int next = topic;
        switch (e.index) {
            case key::kEsc:
                return;
            case key::kEnter:
                if (topic == kHelpQuit) return;
                drawTopicText(system, topic);
                continue;
            case key::kLeft:
                // With two columns of three, adding or subtracting 3 reaches the same row of the
                // other column: left from 1 gives 4, left from 4 gives 7, which wraps to 1.
                next = topic + kColumnTopics;
                break;
            case key::kRight:
                next = topic - kColumnTopics;
                break;
            case key::kUp:
                next = topic - 1;
                break;
            case key::kDown:
                next = topic + 1;
                break;
            case key::kHome:
                next = kHelpViewMode;
                break;
            case key::kEnd:
                next = kHelpFunctionKeys;
                break;
            case key::kPgUp:
                next = leftColumn ? kHelpViewMode : kHelpFileNames;
                break;
            case key::kPgDn:
                next = leftColumn ? kHelpMenus : kHelpFunctionKeys;
                break;
            default: {
                const std::uint8_t c = e.character();
                if (c == 'q' || c == 'Q') return;
                next = topicOfLetter(c);
                if (next < 0) continue;
                // A label's letter shows its text at once; the marker follows below.
                drawTopicText(system, next);
                break;
            }
        }
        // The old marker must be removed before topic changes, because its position is found from
        // topic.
        invertMarker(system, topic);
        topic = static_cast<std::uint16_t>(wrapTopic(next));
        invertMarker(system, topic);
    }
}

}  // namespace

void showHelp(System& system, int topic) {
    system.picker.helpTopic = static_cast<std::uint16_t>(wrapTopic(topic));
    {
        // The inner block ends the font's life before refreshWindow, so the page is redrawn with
        // the caller's font.
        const ViewerFont font(system);
        runViewer(system);
    }
    system.text.leftMargin = 0;
    refreshWindow(system);
}

void showViewModeHelp(System& system) {
    showHelp(system, kHelpViewMode);
}

void versionCommand(System& system) {
    refreshWindow(system);
    // This font is not given back here, unlike the viewer's.
    system.fonts.currentFont = menuFont(system.display);
    setTextCursor(system, kVersionX, kVersionY, kVersionX);
    showBox(system, help::versionPanel());
    system.text.leftMargin = 0;
}

}  // namespace talven
