// The host has no Unix-domain sockets for tnems's driver (the browser build): no tnems answers.

#include "platform/ems.h"

namespace talven::platform {

TnemsConnection connectTnems(const std::string& /*address*/) {
    return {};
}

}  // namespace talven::platform
