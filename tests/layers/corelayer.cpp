// Compiled with what the program's core sees (see CMakeLists.txt): standard C++ only, no Qt header reachable.
#if __has_include(<QString>) || __has_include(<QtCore/QString>)
#error "A Qt header is reachable from core/: the core is standard C++ only."
#endif
#include "wizard_state.h"
