#include <curl/curl.h>
#include <gmime/gmime.h>

#include <cstring>
#include <mutex>

#include "platform/curl_pump.h"
#include "platform/smtp_client.h"
#include "text/code_page.h"

namespace sarvoke {
namespace {

void InitialiseGMime() {
  static std::once_flag once;
  std::call_once(once, [] { g_mime_init(); });
}

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64(std::string_view bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const unsigned b0 = static_cast<unsigned char>(bytes[i]);
    const unsigned b1 = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
    const unsigned b2 = i + 2 < bytes.size() ? static_cast<unsigned char>(bytes[i + 2]) : 0;
    const unsigned v = b0 << 16 | b1 << 8 | b2;
    out += kBase64[v >> 18];
    out += kBase64[v >> 12 & 63];
    out += i + 1 < bytes.size() ? kBase64[v >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? kBase64[v & 63] : '=';
  }
  return out;
}

// A header value that carries no line break, so that no value can add a header of its own.
std::string OneLine(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c == '\r' || c == '\n') c = ' ';
  return out;
}

struct Upload {
  std::string data;
  std::size_t sent = 0;
};

size_t OnRead(char* buffer, size_t size, size_t count, void* user) {
  auto* u = static_cast<Upload*>(user);
  const size_t n = std::min(size * count, u->data.size() - u->sent);
  std::memcpy(buffer, u->data.data() + u->sent, n);
  u->sent += n;
  return n;
}

}  // namespace

std::string ComposeMail(const SmtpMail& mail) {
  InitialiseGMime();
  GMimeMessage* message = g_mime_message_new(TRUE);
  const std::string from = OneLine(mail.from), to = OneLine(mail.to);
  const std::string replyTo = OneLine(mail.replyTo.empty() ? mail.from : mail.replyTo);
  g_mime_message_add_mailbox(message, GMIME_ADDRESS_TYPE_FROM, nullptr, from.c_str());
  g_mime_message_add_mailbox(message, GMIME_ADDRESS_TYPE_TO, nullptr, to.c_str());
  g_mime_message_add_mailbox(message, GMIME_ADDRESS_TYPE_REPLY_TO, nullptr, replyTo.c_str());
  GDateTime* now = g_date_time_new_now_local();
  g_mime_message_set_date(message, now);
  g_date_time_unref(now);

  // The body in GB18030, which holds every character of code page 936 (so that a post reads back as it
  // was written), base64-encoded.
  GMimeTextPart* part = g_mime_text_part_new_with_subtype("plain");
  const std::string utf8 = AnsiToUtf8(mail.body);
  gsize written = 0;
  gchar* gb18030 = g_convert(utf8.data(), static_cast<gssize>(utf8.size()), "GB18030", "UTF-8", nullptr,
                             &written, nullptr);
  // A system without a GB18030 converter (Wine lacks code page 54936) must not send an empty body: the
  // text then goes as it is, labelled GBK, which the board reads back the same way.
  const std::string body = gb18030 ? std::string(gb18030, written) : std::string(mail.body);
  const char* charset = gb18030 ? "GB18030" : "GBK";
  g_free(gb18030);
  GMimeStream* stream = g_mime_stream_mem_new_with_buffer(body.data(), body.size());
  GMimeDataWrapper* content = g_mime_data_wrapper_new_with_stream(stream, GMIME_CONTENT_ENCODING_DEFAULT);
  g_mime_part_set_content(GMIME_PART(part), content);
  g_mime_text_part_set_charset(part, charset);
  g_mime_part_set_content_encoding(GMIME_PART(part), GMIME_CONTENT_ENCODING_BASE64);
  g_mime_message_set_mime_part(message, GMIME_OBJECT(part));
  g_object_unref(content);
  g_object_unref(stream);
  g_object_unref(part);

  GMimeFormatOptions* options = g_mime_format_options_new();
  g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
  char* text = g_mime_object_to_string(GMIME_OBJECT(message), options);
  // The subject as one encoded word in gb2312, B encoding, as the board's mail has always been written;
  // put in as it stands, since GMime would choose a charset of its own.
  std::string out = "Subject: =?gb2312?B?" + Base64(OneLine(mail.subject)) + "?=\r\n" + (text ? text : "");
  g_free(text);
  g_mime_format_options_free(options);
  g_object_unref(message);
  return out;
}

struct SmtpConnection {
  CURL* easy = nullptr;
  // Drives each transfer, so that the window keeps painting, and keeps the logged-in connection between
  // the login and the mail; its cleanup ends the connection with QUIT.
  CURLM* multi = nullptr;
  ~SmtpConnection() {
    if (multi) curl_multi_cleanup(multi);
    if (easy) curl_easy_cleanup(easy);
  }
};

SmtpSession::SmtpSession() = default;
SmtpSession::~SmtpSession() = default;

namespace {

size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

Text Failure(CURLcode rc, const char* detail) {
  return Utf8ToAnsiText(*detail ? detail : curl_easy_strerror(rc));
}

}  // namespace

Text SmtpConnect(SmtpSession& session, const Text& host, int port, const Text& user, const Text& password,
                 int waitMs) {
  session.connection_.reset();
  if (host.empty() || host.find_first_of("/@?#") != Text::npos || port < 1 || port > 65535)
    return "邮件服务器地址无效";
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  auto c = std::make_unique<SmtpConnection>();
  c->easy = initialised ? curl_easy_init() : nullptr;
  c->multi = c->easy ? curl_multi_init() : nullptr;
  if (!c->multi) return "无法发送邮件";
  CURL* e = c->easy;
  const std::string url = "smtp://" + host + ":" + std::to_string(port);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "smtp");
  curl_easy_setopt(e, CURLOPT_USERNAME, user.c_str());
  curl_easy_setopt(e, CURLOPT_PASSWORD, password.c_str());
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(waitMs));
  curl_easy_setopt(e, CURLOPT_SERVER_RESPONSE_TIMEOUT, 10L);
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, 60000L);
  // Connecting and logging in happen before the first command; NOOP then asks for nothing.
  curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "NOOP");
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, Discard);
  char detail[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, detail);
  const CURLcode rc = PerformPumping(c->multi, e);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, nullptr);
  curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, nullptr);
  if (rc != CURLE_OK) return Failure(rc, detail);
  session.connection_ = std::move(c);
  return Text();
}

Text SmtpSend(SmtpSession& session, const SmtpMail& mail) {
  SmtpConnection* c = session.connection_.get();
  if (!c) return "未登录邮件服务器";
  CURL* e = c->easy;
  Upload upload{ComposeMail(mail), 0};
  const std::string sender = "<" + OneLine(mail.from) + ">";
  curl_slist* recipients = curl_slist_append(nullptr, ("<" + OneLine(mail.to) + ">").c_str());
  curl_easy_setopt(e, CURLOPT_MAIL_FROM, sender.c_str());
  curl_easy_setopt(e, CURLOPT_MAIL_RCPT, recipients);
  curl_easy_setopt(e, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(e, CURLOPT_READFUNCTION, OnRead);
  curl_easy_setopt(e, CURLOPT_READDATA, &upload);
  curl_easy_setopt(e, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(upload.data.size()));
  // A large mail takes the server a while to store before it answers the final dot: reporting a failure
  // for a mail the server then takes would be wrong, so the waits grow with the mail (1 s and 2 s a MB).
  const long megabytes = static_cast<long>(upload.data.size() >> 20);
  curl_easy_setopt(e, CURLOPT_SERVER_RESPONSE_TIMEOUT, 10L + megabytes);
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, 60000L + 2000L * megabytes);
  char detail[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, detail);
  const CURLcode rc = PerformPumping(c->multi, e);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, nullptr);
  curl_easy_setopt(e, CURLOPT_MAIL_RCPT, nullptr);
  curl_slist_free_all(recipients);
  if (rc == CURLE_OK) return Text();
  return Failure(rc, detail);
}

Text SmtpSend(const Text& host, int port, const Text& user, const Text& password, const SmtpMail& mail,
              int waitMs) {
  SmtpSession session;
  const Text error = SmtpConnect(session, host, port, user, password, waitMs);
  return error.empty() ? SmtpSend(session, mail) : error;
}

}  // namespace sarvoke
