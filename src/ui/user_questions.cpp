#include "ui/user_questions.h"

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
}

}  // namespace talven
