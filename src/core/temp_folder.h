#pragma once

// The temporary folder of the tests lives in src/testing; the window tests still include it
// by this name until they move over.
#include "testing/temp_folder.h"
