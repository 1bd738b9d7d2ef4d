/*
 * Words the out-of-memory message, looking up its translation at each call.
 */
#include "core/error.h"

#include "core/text.h"

namespace tavisto {

std::string outOfMemoryText() { return translate("Error", "メモリが不足しています"); }

}  // namespace tavisto
