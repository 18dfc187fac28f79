/*
 * Packs named byte strings into a deflated zip file through libzip, giving each entry the same
 * time stamp and file mode.
 */
#include "zip_writer.h"

#include <zip.h>

namespace bcpack {

namespace {
// 2000-01-01 00:00 in MS-DOS form; a fixed local-time-free stamp.
constexpr zip_uint16_t kDosDate = ((2000 - 1980) << 9) | (1 << 5) | 1;
constexpr zip_uint16_t kDosTime = 0;
}  // namespace

bool WriteZip(const std::string& path, const ZipEntries& entries, std::string* error) {
  int code = 0;
  zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!za) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    *error = path + ": " + zip_error_strerror(&e);
    zip_error_fini(&e);
    return false;
  }
  for (const auto& [name, bytes] : entries) {
    // The final 0 leaves the bytes with the caller. libzip reads them as late as zip_close, so
    // entries must stay unchanged until then.
    zip_source_t* src = zip_source_buffer(za, bytes.data(), bytes.size(), 0);
    zip_int64_t index = src ? zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
      // zip_file_add takes over the source only when it succeeds. A name that occurs twice makes
      // it fail.
      if (src) zip_source_free(src);
      *error = path + ": " + zip_strerror(za);
      zip_discard(za);
      return false;
    }
    auto i = static_cast<zip_uint64_t>(index);
    zip_set_file_compression(za, i, ZIP_CM_DEFLATE, 9);
    zip_file_set_dostime(za, i, kDosTime, kDosDate, 0);
    // The upper 16 bits hold the Unix mode, here a regular file with rw-r--r--.
    zip_file_set_external_attributes(za, i, 0, ZIP_OPSYS_UNIX, 0100644u << 16);
  }
  if (zip_close(za) != 0) {
    *error = path + ": " + zip_strerror(za);
    // A failed zip_close leaves the archive open, so it still has to be released.
    zip_discard(za);
    return false;
  }
  return true;
}

}  // namespace bcpack
