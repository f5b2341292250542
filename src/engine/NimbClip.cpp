#include "NimbClip.h"
