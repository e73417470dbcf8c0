/*
 * Fills the callback fields of the file and codec records with functions that prompt the user or
 * poll the keyboard, unpacking each codec question into their arguments.
 */
#include "ui/user_questions.h"

#include <algorithm>
#include <string>

#include "core/system.h"
#include "ui/file_prompts.h"
#include "ui/keys.h"
#include "ui/text_output.h"

namespace talven {

void installUserQuestions(System& system) {
    system.files.overwriteQuestion = askOverwrite;
    system.codec.poll = pollAbort;
    system.codec.ask = [](System& s, const CodecQuestion& q) {
        return askEnterOrEsc(s, q.text, q.x, q.y);
    };
    system.codec.askCharacter = [](System& s, const CodecQuestion& q) {
        return askKeyCharacter(s, q.text, q.x, q.y);
    };
    // The page prompt edits in the file name's buffer; the name is given back afterwards.
    system.codec.askPage = [](System& s) -> std::optional<std::string> {
        const auto name = s.files.fileSpec;
        const KeyEvent key = askPage(s);
        const auto& typed = s.files.fileSpec;
        // typed refers to the shared buffer, so the answer is copied out, up to the first zero,
        // before the name goes back. The name is restored on Esc as well.
        std::string answer(typed.begin(), std::find(typed.begin(), typed.end(), 0));
        s.files.fileSpec = name;
        if (key.index == key::kEsc) return std::nullopt;
        return answer;
    };
}

}  // namespace talven
