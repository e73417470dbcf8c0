#pragma once
// The help-text area: the help viewer's index picture, its six topics with their labels and
// marker places, and the version panel. Everything here is shown exactly as stored.

#include <array>
#include <string_view>

namespace talven::help {

inline constexpr int kTopics = 6;
inline constexpr int kTextLines = 20;
inline constexpr int kTextCells = 56;  // every topic line is padded to this many cells

// Where a topic's vertical label lies in the index picture (the pel of its first letter; the
// other three letters follow 8 pels apart below it), and the letter key that opens the topic
// ('\0' for QUIT, whose letter leaves the viewer instead).
struct TopicLabel {
    char letter;
    int markerX;
    int markerY;
};

// 23 lines for the text output, each ended by a carriage return and a line feed except the
// last; the blank middle is written as tilde escapes.
std::string_view indexPicture();
const std::array<std::string_view, kTextLines>& topicText(int topic);
const TopicLabel& topicLabel(int topic);

// The VERSION command's panel.
std::string_view versionPanel();

}  // namespace talven::help
