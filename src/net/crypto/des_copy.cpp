/*
 * Turns a failed check of the inline copy into an exception whose text starts with the class name.
 */
#include "net/crypto/des_copy.h"

#include <stdexcept>
#include <string>

void DesCopy::Fail(const char* what) { throw std::invalid_argument(std::string("DesCopy: ") + what); }
