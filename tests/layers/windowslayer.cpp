// Compiled with what the windows see (see CMakeLists.txt): no Qt header may be reachable from them.
#if __has_include(<QString>) || __has_include(<QtCore/QString>) || __has_include(<QWidget>) || \
    __has_include(<QtWidgets/QWidget>)
#error "A Qt header is reachable from windows/: the windows must see the forms run time (forms.h) only."
#endif
#include "frmMain.h"
