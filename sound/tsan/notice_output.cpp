// The notices' default output for the ThreadSanitizer build, which has no
// message boxes: the tests there record every notice, so this only prints.
#include <cstdio>

#include "sound/common/notices.h"

namespace pelko::notices {

void DefaultOutput(const Notice& notice) { std::fprintf(stderr, "%s\n", notice.text.c_str()); }

}  // namespace pelko::notices
