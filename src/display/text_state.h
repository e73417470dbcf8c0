#pragma once
// Where the next character of screen text goes.

namespace talven {

struct TextCursor {
    int x = 0;           // pel column of the next character (any pel)
    int y = 0;           // pel row of the top of the next character
    int leftMargin = 0;  // where a carriage return in unframed text goes back to
};

}  // namespace talven
