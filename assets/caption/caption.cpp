/*
 * The closing scene's caption text: fifteen typed characters, then its ending zero.
 */
#include "assets/caption/caption.h"

const char Caption[16] = "Until next time";
