// libzip's functions that asset bundles are read with, opened on the first
// call (see lazy_library.h); with it, libcrypto and libbz2 that it pulls in
// are not loaded at start either. Without the library every call fails the
// way libzip reports a failure of its own, and the load error is logged.
#include <zip.h>

#include "engine/lazy/lazy_library.h"

BC_LAZY_LIBRARY(engine::LazyLibrary, Zip, "libzip.so.4")

#define BC_ZIP_FORWARD(...) BC_LAZY_FORWARD(Zip, __VA_ARGS__)

BC_ZIP_FORWARD(void, zip_error_init, (zip_error_t * error), (error), void())
BC_ZIP_FORWARD(void, zip_error_fini, (zip_error_t * error), (error), void())
BC_ZIP_FORWARD(const char*, zip_error_strerror, (zip_error_t * error), (error), "libzip is not available")
BC_ZIP_FORWARD(zip_source_t*, zip_source_file_create,
               (const char* name, zip_uint64_t start, zip_int64_t length, zip_error_t* error),
               (name, start, length, error), nullptr)
BC_ZIP_FORWARD(void, zip_source_free, (zip_source_t * source), (source), void())
BC_ZIP_FORWARD(zip_t*, zip_open_from_source, (zip_source_t * source, int flags, zip_error_t* error),
               (source, flags, error), nullptr)
BC_ZIP_FORWARD(void, zip_discard, (zip_t * archive), (archive), void())
BC_ZIP_FORWARD(zip_int64_t, zip_get_num_entries, (zip_t * archive, zip_flags_t flags), (archive, flags), -1)
BC_ZIP_FORWARD(const char*, zip_get_name, (zip_t * archive, zip_uint64_t index, zip_flags_t flags),
               (archive, index, flags), nullptr)
BC_ZIP_FORWARD(int, zip_stat, (zip_t * archive, const char* name, zip_flags_t flags, zip_stat_t* stat),
               (archive, name, flags, stat), -1)
BC_ZIP_FORWARD(zip_file_t*, zip_fopen, (zip_t * archive, const char* name, zip_flags_t flags), (archive, name, flags),
               nullptr)
BC_ZIP_FORWARD(zip_int64_t, zip_fread, (zip_file_t * file, void* buffer, zip_uint64_t length), (file, buffer, length),
               -1)
BC_ZIP_FORWARD(int, zip_fclose, (zip_file_t * file), (file), -1)

#undef BC_ZIP_FORWARD
