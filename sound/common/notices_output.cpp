/*
 * Sends errors to the user as a box and other notices to the debug output.
 */
#include "base/usernotice.h"
#include "sound/common/notices.h"

namespace pelko::notices {

void DefaultOutput(const Notice& notice) {
    if (notice.error)
        base::ShowErrorText(notice.text);
    else
        base::DebugText(notice.text);
}

}  // namespace pelko::notices
