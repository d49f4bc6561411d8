// The tables as constant data, read from the system's iconv when the program was built.
#include "code_page_936_data.inc"
#include "text/code_page_table.h"

namespace sarvoke {

const CodePage936Table& SystemCodePage936Table() { return generated::kTable; }

const CodePage936Encoding& SystemCodePage936Encoding() { return generated::kEncoding; }

}  // namespace sarvoke
