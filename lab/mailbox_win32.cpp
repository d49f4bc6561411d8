// The lab's mailbox is Dovecot and a Python SMTP server, programs this system does not have: built for
// Windows, the lab serves everything but the mailbox, and a lab asked for it fails to start and says
// why. The Windows program's mail code is tested against the mailbox of a native lab instead
// (tests/windows/).
#include <windows.h>

#include <cstdio>
#include <string>

#include "mailbox.h"

namespace sarvoke::lab {

// The system's own converter; a character that GBK lacks becomes '?', as with iconv.
std::string Utf8ToGbk(const std::string& utf8) {
  if (utf8.empty()) return "";
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  const int m = WideCharToMultiByte(936, 0, wide.data(), n, nullptr, 0, "?", nullptr);
  std::string out(static_cast<std::size_t>(m), '\0');
  WideCharToMultiByte(936, 0, wide.data(), n, out.data(), m, "?", nullptr);
  return out;
}

struct Mailbox::Impl {
  std::string address;
};

Mailbox::Mailbox(std::string address, std::string) : impl_(std::make_unique<Impl>()) {
  impl_->address = std::move(address);
}
Mailbox::~Mailbox() = default;

bool Mailbox::Start() {
  std::fprintf(stderr,
               "sarvoke-lab: the mailbox needs Dovecot, which Windows lacks; run a native lab for it\n");
  return false;
}
void Mailbox::Stop() {}
int Mailbox::Pop3Port() const { return 0; }
int Mailbox::SmtpPort() const { return 0; }
const std::string& Mailbox::Address() const { return impl_->address; }
std::string Mailbox::MaildirPath() const { return ""; }
bool Mailbox::AddMail(const std::string&) { return false; }
bool Mailbox::Seed(const std::string&) { return false; }
bool Mailbox::Clear() { return false; }
int Mailbox::Count() const { return 0; }
void Mailbox::StopPop3() {}
bool Mailbox::StartPop3() { return false; }

}  // namespace sarvoke::lab
