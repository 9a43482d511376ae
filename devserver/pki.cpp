#include "devserver/pki.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <fstream>
#include <stdexcept>

namespace Zuq::DevServer {

namespace {

struct KeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
  void operator()(X509* c) const { X509_free(c); }
};
struct BioFree {
  void operator()(BIO* b) const { BIO_free(b); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

std::string OpenSslError(const char* what) {
  unsigned long e = ERR_get_error();
  char text[256] = {};
  if (e) ERR_error_string_n(e, text, sizeof text);
  return std::string(what) + (e ? std::string(": ") + text : std::string());
}

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(OpenSslError(what));
}

Key NewKey() {
  Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
  Check(key != nullptr, "key generation");
  return key;
}

void AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
  Check(ext != nullptr, "certificate extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

struct Issued {
  Key key;
  Cert cert;
};

// Issues a certificate for `common_name`, signed by `issuer` (self-signed when there is none).
Issued Issue(const std::string& common_name, const Issued* issuer, bool ca,
             const std::string& subject_alt_names, bool expired) {
  Issued out{NewKey(), Cert(X509_new())};
  X509* cert = out.cert.get();
  Check(cert != nullptr, "certificate");
  X509_set_version(cert, 2);
  unsigned char serial[16];
  Check(RAND_bytes(serial, sizeof serial) == 1, "serial");
  serial[0] &= 0x7F;
  BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
  BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert));
  BN_free(bn);
  if (expired) {
    X509_gmtime_adj(X509_getm_notBefore(cert), -3L * 24 * 3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), -1L * 24 * 3600);
  } else {
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 30L * 24 * 3600);
  }
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("Zuq development server"), -1,
                             -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(common_name.c_str()), -1, -1,
                             0);
  X509* issuer_cert = issuer ? issuer->cert.get() : cert;
  X509_set_issuer_name(cert, X509_get_subject_name(issuer_cert));
  X509_set_pubkey(cert, out.key.get());
  if (ca) {
    AddExtension(cert, issuer_cert, NID_basic_constraints,
                 issuer ? "critical,CA:TRUE,pathlen:0" : "critical,CA:TRUE");
    AddExtension(cert, issuer_cert, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    AddExtension(cert, issuer_cert, NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(cert, issuer_cert, NID_key_usage, "critical,digitalSignature");
    AddExtension(cert, issuer_cert, NID_ext_key_usage, "serverAuth");
    if (!subject_alt_names.empty()) {
      AddExtension(cert, issuer_cert, NID_subject_alt_name, subject_alt_names);
    }
  }
  AddExtension(cert, issuer_cert, NID_subject_key_identifier, "hash");
  if (issuer) AddExtension(cert, issuer_cert, NID_authority_key_identifier, "keyid:always");
  EVP_PKEY* signer = issuer ? issuer->key.get() : out.key.get();
  Check(X509_sign(cert, signer, EVP_sha256()) > 0, "certificate signature");
  return out;
}

std::string Pem(X509* cert) {
  std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
  Check(PEM_write_bio_X509(bio.get(), cert) == 1, "PEM output");
  char* data = nullptr;
  long n = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(n));
}

}  // namespace

TestPki::TestPki(const PkiOptions& options) {
  std::string sans;
  for (const auto& d : options.dns_names) sans += (sans.empty() ? "" : ",") + ("DNS:" + d);
  for (const auto& ip : options.ip_addresses) sans += (sans.empty() ? "" : ",") + ("IP:" + ip);
  Issued root = Issue("Zuq development root", nullptr, true, {}, false);
  Issued intermediate = Issue("Zuq development intermediate", &root, true, {}, false);
  std::string leaf_name = options.dns_names.empty() ? "localhost" : options.dns_names.front();
  Issued leaf = Issue(leaf_name, &intermediate, false, sans, options.expired_leaf);

  root_pem_ = Pem(root.cert.get());
  intermediate_pem_ = Pem(intermediate.cert.get());
  leaf_pem_ = Pem(leaf.cert.get());
  int n = i2d_X509(root.cert.get(), nullptr);
  Check(n > 0, "DER output");
  root_der_.resize(static_cast<std::size_t>(n));
  unsigned char* p = root_der_.data();
  i2d_X509(root.cert.get(), &p);

  context_.reset(SSL_CTX_new(TLS_server_method()));
  SSL_CTX* ctx = context_.get();
  Check(ctx != nullptr, "TLS context");
  SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
  Check(SSL_CTX_use_certificate(ctx, leaf.cert.get()) == 1, "leaf certificate");
  Check(SSL_CTX_use_PrivateKey(ctx, leaf.key.get()) == 1, "leaf key");
  if (!options.leaf_only_chain) {
    // The context takes its own reference of the chain certificate.
    Check(SSL_CTX_add1_chain_cert(ctx, intermediate.cert.get()) == 1, "chain certificate");
  }
}

TestPki::~TestPki() = default;

void TestPki::WriteRootPem(const std::string& path) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << root_pem_;
  if (!out) throw std::runtime_error("cannot write " + path);
}

TlsStream::TlsStream(SSL_CTX* context) {
  ssl_ = SSL_new(context);
  Check(ssl_ != nullptr, "TLS session");
  in_ = BIO_new(BIO_s_mem());
  out_ = BIO_new(BIO_s_mem());
  BIO_set_mem_eof_return(in_, -1);
  SSL_set_bio(ssl_, in_, out_);
  SSL_set_accept_state(ssl_);
}

TlsStream::~TlsStream() {
  SSL_free(ssl_);
}

void TlsStream::Drain(Bytes& out) {
  char buf[16384];
  for (;;) {
    int n = BIO_read(out_, buf, sizeof buf);
    if (n <= 0) break;
    out.insert(out.end(), buf, buf + n);
  }
}

void TlsStream::FlushPending(Bytes& out) {
  if (pending_.empty() || !SSL_is_init_finished(ssl_)) return;
  Bytes plain = std::move(pending_);
  pending_.clear();
  Send(plain, out);
}

bool TlsStream::Receive(ByteView cipher, Bytes& plain, Bytes& out) {
  if (!cipher.empty()) BIO_write(in_, cipher.data(), static_cast<int>(cipher.size()));
  char buf[16384];
  bool ok = true;
  for (;;) {
    int n = SSL_read(ssl_, buf, sizeof buf);
    if (n > 0) {
      plain.insert(plain.end(), buf, buf + n);
      continue;
    }
    int err = SSL_get_error(ssl_, n);
    if (err != SSL_ERROR_WANT_READ && err != SSL_ERROR_WANT_WRITE) {
      error_ = err == SSL_ERROR_ZERO_RETURN ? "closed by peer" : OpenSslError("TLS");
      ERR_clear_error();
      ok = false;
    }
    break;
  }
  Drain(out);
  if (ok) FlushPending(out);
  return ok;
}

void TlsStream::Send(ByteView plain, Bytes& out) {
  if (plain.empty()) return;
  if (!SSL_is_init_finished(ssl_)) {
    pending_.insert(pending_.end(), plain.begin(), plain.end());
    return;
  }
  std::size_t done = 0;
  while (done < plain.size()) {
    int n = SSL_write(ssl_, plain.data() + done, static_cast<int>(plain.size() - done));
    if (n <= 0) {
      error_ = OpenSslError("TLS write");
      ERR_clear_error();
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  Drain(out);
}

}  // namespace Zuq::DevServer
