// GMime for the window, loaded when it is first used rather than at start (with GPGME and libassuan it was
// 2 ms of every start), as libcurl is (curl_on_demand_posix.cpp): the window first reads mail on the
// worker that refreshes the board, after it is up. The program is linked with these definitions of the
// GMime functions it calls instead of the library's; each forwards to the library's own, looked up once.
// Where GMime cannot be loaded every call answers nothing (a null object, a zero), the board reads as
// unreadable and a post is not sent, and nothing dereferences what was not made.
#include <gmime/gmime.h>

#include "gui/on_demand_library.h"

namespace {

void* GMime() {
  static void* const handle = dlopen("libgmime-3.0.so.0", RTLD_NOW | RTLD_LOCAL);
  return handle;
}

}  // namespace

#define SARVOKE_GMIME(ret, name, params, args) \
  SARVOKE_FORWARD(GMime(), ret, name, params, args, sarvoke::on_demand::Nothing<ret>())

extern "C" {

SARVOKE_GMIME(void, g_mime_init, (void), ())
SARVOKE_GMIME(GType, g_mime_object_get_type, (void), ())
SARVOKE_GMIME(GType, g_mime_part_get_type, (void), ())
SARVOKE_GMIME(GType, g_mime_text_part_get_type, (void), ())
SARVOKE_GMIME(GType, g_mime_multipart_get_type, (void), ())
SARVOKE_GMIME(GType, g_mime_message_part_get_type, (void), ())
SARVOKE_GMIME(GType, g_mime_stream_mem_get_type, (void), ())
SARVOKE_GMIME(gboolean, g_mime_content_type_is_type,
              (GMimeContentType * contentType, const char* type, const char* subtype),
              (contentType, type, subtype))
SARVOKE_GMIME(GMimeDataWrapper*, g_mime_data_wrapper_new_with_stream,
              (GMimeStream * stream, GMimeContentEncoding encoding), (stream, encoding))
SARVOKE_GMIME(ssize_t, g_mime_data_wrapper_write_to_stream, (GMimeDataWrapper * wrapper, GMimeStream* stream),
              (wrapper, stream))
SARVOKE_GMIME(GMimeFormatOptions*, g_mime_format_options_new, (void), ())
SARVOKE_GMIME(void, g_mime_format_options_free, (GMimeFormatOptions * options), (options))
SARVOKE_GMIME(void, g_mime_format_options_set_newline_format,
              (GMimeFormatOptions * options, GMimeNewLineFormat newline), (options, newline))
SARVOKE_GMIME(GMimeMessage*, g_mime_message_new, (gboolean prettyHeaders), (prettyHeaders))
SARVOKE_GMIME(void, g_mime_message_add_mailbox,
              (GMimeMessage * message, GMimeAddressType type, const char* name, const char* addr),
              (message, type, name, addr))
SARVOKE_GMIME(GMimeObject*, g_mime_message_get_mime_part, (GMimeMessage * message), (message))
SARVOKE_GMIME(void, g_mime_message_set_mime_part, (GMimeMessage * message, GMimeObject* part),
              (message, part))
SARVOKE_GMIME(void, g_mime_message_set_date, (GMimeMessage * message, GDateTime* date), (message, date))
SARVOKE_GMIME(GMimeMessage*, g_mime_message_part_get_message, (GMimeMessagePart * part), (part))
SARVOKE_GMIME(int, g_mime_multipart_get_count, (GMimeMultipart * multipart), (multipart))
SARVOKE_GMIME(GMimeObject*, g_mime_multipart_get_part, (GMimeMultipart * multipart, int index),
              (multipart, index))
SARVOKE_GMIME(GMimeContentType*, g_mime_object_get_content_type, (GMimeObject * object), (object))
SARVOKE_GMIME(char*, g_mime_object_to_string, (GMimeObject * object, GMimeFormatOptions* options),
              (object, options))
SARVOKE_GMIME(GMimeParser*, g_mime_parser_new_with_stream, (GMimeStream * stream), (stream))
SARVOKE_GMIME(GMimeMessage*, g_mime_parser_construct_message,
              (GMimeParser * parser, GMimeParserOptions* options), (parser, options))
SARVOKE_GMIME(GMimeDataWrapper*, g_mime_part_get_content, (GMimePart * part), (part))
SARVOKE_GMIME(void, g_mime_part_set_content, (GMimePart * part, GMimeDataWrapper* content), (part, content))
SARVOKE_GMIME(void, g_mime_part_set_content_encoding, (GMimePart * part, GMimeContentEncoding encoding),
              (part, encoding))
SARVOKE_GMIME(GMimeStream*, g_mime_stream_mem_new_with_buffer, (const char* buffer, size_t length),
              (buffer, length))
SARVOKE_GMIME(GMimeStream*, g_mime_stream_mem_new_with_byte_array, (GByteArray * array), (array))
SARVOKE_GMIME(void, g_mime_stream_mem_set_owner, (GMimeStreamMem * mem, gboolean owner), (mem, owner))
SARVOKE_GMIME(const char*, g_mime_text_part_get_charset, (GMimeTextPart * part), (part))
SARVOKE_GMIME(GMimeTextPart*, g_mime_text_part_new_with_subtype, (const char* subtype), (subtype))
SARVOKE_GMIME(void, g_mime_text_part_set_charset, (GMimeTextPart * part, const char* charset),
              (part, charset))

}  // extern "C"
