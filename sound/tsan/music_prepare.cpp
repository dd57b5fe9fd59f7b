// The ThreadSanitizer build leaves the file sources out: music objects there
// are prepared from sources in memory (PrepareSource), never by data number.
#include "sound/music/music.h"

namespace pelko {

bool CMusic::Prepare(int32_t) { return false; }

}  // namespace pelko
