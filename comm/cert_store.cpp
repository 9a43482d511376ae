/*
 * Wraps OpenSSL certificates in shared pointers and keeps the process's trusted ones. Parsing,
 * sharing and importing all end in AdoptCertificate, whose pointer later releases one reference
 * with X509_free, so each of them must own a reference first. Import feeds the certificates of a
 * PEM file through CertStore::Add into the one set, whose mutex guards the list. Failure messages
 * are worded from OpenSSL's per-thread error queue, which TakeOpenSslErrors empties as it reads.
 */
#include "comm/cert_store.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>

#include <algorithm>

namespace Zuq::Comm {

Certificate AdoptCertificate(X509* owned) {
  return Certificate(owned, X509_free);
}

Certificate ShareCertificate(X509* borrowed) {
  if (borrowed == nullptr) return nullptr;
  // The deleter will release one reference; without this one it would release the caller's.
  X509_up_ref(borrowed);
  return AdoptCertificate(borrowed);
}

Certificate ParseCertificateDer(std::span<const std::uint8_t> der) {
  const unsigned char* p = der.data();
  X509* parsed = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
  if (parsed == nullptr) {
    throw CertificateError("Certificate does not parse: " + TakeOpenSslErrors());
  }
  Certificate certificate = AdoptCertificate(parsed);
  // d2i_X509 moved p past what it parsed, so leftover input shows as p short of the end. The
  // certificate is adopted before this check so that the throw frees it.
  if (p != der.data() + der.size()) throw CertificateError("Bytes after the certificate");
  return certificate;
}

std::vector<std::uint8_t> CertificateDer(const X509* certificate) {
  unsigned char* out = nullptr;
  int length = i2d_X509(certificate, &out);
  if (length <= 0) throw CertificateError("Certificate does not encode: " + TakeOpenSslErrors());
  std::vector<std::uint8_t> der(out, out + length);
  OPENSSL_free(out);
  return der;
}

std::string NameText(const X509_NAME* name) {
  if (name == nullptr) return {};
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
  X509_NAME_print_ex(bio.get(), name, 0, XN_FLAG_RFC2253);
  char* data = nullptr;
  long length = BIO_get_mem_data(bio.get(), &data);
  // The text belongs to the BIO and has no terminator, so it is copied by length before the BIO is
  // freed.
  return std::string(data, static_cast<std::size_t>(length));
}

std::string TakeOpenSslErrors() {
  std::string text;
  while (unsigned long code = ERR_get_error()) {
    char buffer[256];
    ERR_error_string_n(code, buffer, sizeof buffer);
    if (!text.empty()) text += "; ";
    text += buffer;
  }
  return text.empty() ? "no reason given" : text;
}

bool CertificateSet::Add(Certificate certificate) {
  std::lock_guard lock(mutex_);
  auto equal = [&](const Certificate& held) {
    return X509_cmp(held.get(), certificate.get()) == 0;
  };
  if (std::any_of(certs_.begin(), certs_.end(), equal)) return false;
  certs_.push_back(std::move(certificate));
  return true;
}

bool CertificateSet::Contains(const X509* certificate) const {
  std::lock_guard lock(mutex_);
  return std::any_of(certs_.begin(), certs_.end(), [&](const Certificate& held) {
    return X509_cmp(held.get(), certificate) == 0;
  });
}

std::vector<Certificate> CertificateSet::Snapshot() const {
  std::lock_guard lock(mutex_);
  // Copies the pointers, not the certificates; a caller can walk them without the lock while Add
  // goes on.
  return certs_;
}

std::size_t CertificateSet::Size() const {
  std::lock_guard lock(mutex_);
  return certs_.size();
}

CertificateSet& CertStore::Certificates() {
  static CertificateSet certs;
  return certs;
}

void CertStore::Add(Certificate certificate) {
  if (!certificate) throw std::invalid_argument("CertStore.Add: null certificate");
  Certificates().Add(std::move(certificate));
}

void CertStore::Import(const std::filesystem::path& pemBundle) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_file(pemBundle.c_str(), "r"), BIO_free);
  if (!bio)
    throw CertificateError("Cannot read " + pemBundle.string() + ": " + TakeOpenSslErrors());
  int count = 0;
  while (X509* read = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
    Add(AdoptCertificate(read));
    // Counts certificates read, not certificates added, so importing the same bundle twice is no
    // error.
    ++count;
  }
  ERR_clear_error();  // the end of the file is reported as an error
  if (count == 0) throw CertificateError("No certificate in " + pemBundle.string());
}

}  // namespace Zuq::Comm
