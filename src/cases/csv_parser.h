// libcsv's parser held for its lifetime, set up as the project's CSV readers
// read: a field's spaces kept, buffers grown in large steps.
#pragma once

#include <csv.h>

#include <new>

namespace fragtraj {

inline int keepSpaces(unsigned char) { return 0; }

// The parser's buffers are freed however the reader ends, its constructor
// refusing the header included.
class CsvParser {
 public:
  CsvParser() {
    if (csv_init(&parser_, 0) != 0) throw std::bad_alloc();
    csv_set_space_func(&parser_, keepSpaces);
    // libcsv grows a field's buffer by this much at a time: small steps would
    // copy a long field over and over, in time and memory quadratic in its length.
    csv_set_blk_size(&parser_, std::size_t{1} << 16);
  }
  ~CsvParser() { csv_free(&parser_); }
  CsvParser(const CsvParser&) = delete;
  CsvParser& operator=(const CsvParser&) = delete;
  csv_parser* get() { return &parser_; }

 private:
  csv_parser parser_{};
};

}  // namespace fragtraj
