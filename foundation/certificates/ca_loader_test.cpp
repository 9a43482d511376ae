/*
 * Checks the built-in certificates against their published identities, then drives the loader and
 * reads the outcome back from the certificate store. The helpers reduce an X509 object to plain
 * text, so subjects, issuers and digests compare as strings. Parsing alone leaves the store as it
 * was, while loading adds to it for the rest of the process. That makes the order of the tests
 * matter: the one that expects an empty store has to run before anything loads. The last test
 * feeds the loader certificates made on the spot, one of them damaged.
 */
#include "foundation/certificates/ca_loader.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "comm/base64.h"
#include "comm/cert_store.h"
#include "comm/certificate_validator.h"
#include "comm/testing/log_capture.h"
#include "comm/testing/test_pki.h"

namespace Util {
namespace {

using Zuq::Comm::Certificate;
using Zuq::Comm::CertStore;

// Writes the high half of each byte first, in capitals, so the byte 0x4A becomes "4A". The
// expected digests are compared as text and must use the same form.
std::string Hex(const unsigned char* bytes, unsigned int length) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    text += kHex[bytes[i] >> 4];
    text += kHex[bytes[i] & 0xF];
  }
  return text;
}

// X509_digest hashes the DER encoding of the whole certificate, signature included. It sets the
// length to 32 for SHA-256, which gives 64 hex digits, although the buffer has room for the
// longest digest OpenSSL supports.
std::string Sha256(const Certificate& certificate) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  X509_digest(certificate.get(), EVP_sha256(), digest, &length);
  return Hex(digest, length);
}

std::string CommonName(const X509_NAME* name) {
  int index = X509_NAME_get_index_by_NID(name, NID_commonName, -1);
  // A name without a common name is known by its organizational unit instead; the Equifax root is
  // such a case.
  if (index < 0) index = X509_NAME_get_index_by_NID(name, NID_organizationalUnitName, -1);
  const ASN1_STRING* text = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, index));
  // The length is passed along because an ASN.1 string carries its own length and may hold zero
  // bytes. The result is a copy, so it outlives the certificate.
  return std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(text)),
                     static_cast<std::size_t>(ASN1_STRING_length(text)));
}

// The published subjects, issuers and SHA-256 fingerprints of the nine certificates, in order.
struct Expected {
  const char* subject;
  const char* issuer;
  const char* sha256;
};
// Row i describes CALoader::certs[i], and the tests below pick certificates by these positions.
// Rows 4 and 6 share a subject but not an issuer: one is the self-signed root, the other is the
// same name signed by the Baltimore root.
constexpr Expected kExpected[CALoader::kCertificateCount] = {
    {"GeoTrust Global CA", "GeoTrust Global CA",
     "FF856A2D251DCD88D36656F450126798CFABAADE40799C722DE4D2B5DB36A73A"},
    {"RapidSSL SHA256 CA", "GeoTrust Global CA",
     "E6683E88315CD1CB403C0CEA490F7C4B4C82C91CD485037489AADBAA90839F61"},
    {"Equifax Secure Certificate Authority", "Equifax Secure Certificate Authority",
     "08297A4047DBA23680C731DB6E317653CA7848E1BEBD3A0B0179A707F92CF178"},
    {"RapidSSL RSA CA 2018", "DigiCert Global Root CA",
     "C790B47128447EC0B60F22BFCB795D71C326DD910EE12CBB4CC5A86191EB91BC"},
    {"DigiCert Global Root CA", "DigiCert Global Root CA",
     "4348A0E9444C78CB265E058D5E8944B4D84F9662BD26DB257F8934A443C70161"},
    {"GeoTrust RSA CA 2018", "DigiCert Global Root CA",
     "8CC34E11C167045824ADE61C4907A6440EDB2C4398E99C112A859D661F8E2BC7"},
    {"DigiCert Global Root CA", "Baltimore CyberTrust Root",
     "6DACBB8945137B1DAD4211B0436EFBE06F12ACE36904973B45AE25740823D369"},
    {"DigiCert Global Root G2", "DigiCert Global Root G2",
     "CB3CCBB76031E5E0138F8DD39A23F9DE47FFC35E43C1144CEA27D46A5AB1CB5F"},
    {"GeoTrust TLS RSA CA G1", "DigiCert Global Root G2",
     "C06E307F7CFC1D32FA72A4C033C87B90019AF216F0775D64978A2ECA6C8A230E"},
};

TEST(CALoaderTest, EmbeddedCertificatesAreThePublishedOnes) {
  for (std::size_t i = 0; i < CALoader::kCertificateCount; ++i) {
    SCOPED_TRACE(i);
    Certificate certificate = CALoader::Parse(CALoader::certs[i]);
    EXPECT_EQ(CommonName(X509_get_subject_name(certificate.get())), kExpected[i].subject);
    EXPECT_EQ(CommonName(X509_get_issuer_name(certificate.get())), kExpected[i].issuer);
    EXPECT_EQ(Sha256(certificate), kExpected[i].sha256);
  }
  // "AAAA" is valid Base64 for three zero bytes, so it decodes but is no certificate. The next
  // text fails as Base64 because of its space. Both must end in the same exception type.
  EXPECT_THROW(CALoader::Parse("AAAA"), Zuq::Comm::CertificateError);
  EXPECT_THROW(CALoader::Parse("not Base64"), Zuq::Comm::CertificateError);
}

// The store is process-wide and only grows, so this one test owns its story from an empty store.
TEST(CALoaderTest, LoadingTwiceLeavesNineBesideTheSelfSignedRootAlreadyThere) {
  ASSERT_EQ(CertStore::Certificates().Size(), 0u);
  // With one certificate already in the store, the first load may add only the other eight, and
  // the second load none. The size of nine also shows that entry 6, which has the same subject as
  // entry 4, is not taken for a duplicate.
  CertStore::Add(CALoader::Parse(CALoader::certs[4]));  // self-signed DigiCert Global Root CA
  CALoader::load();
  CALoader::load();
  EXPECT_EQ(CertStore::Certificates().Size(), CALoader::kCertificateCount);
  for (std::string_view text : CALoader::certs) {
    // Parsing again yields a new X509 object, so the lookup must go by the certificate's content
    // and not by its address.
    EXPECT_TRUE(CertStore::Certificates().Contains(CALoader::Parse(text).get()));
  }
}

TEST(CALoaderTest, TheBuiltInCertificatesAnchorTheirIntermediates) {
  CALoader::load();
  auto held = [](std::size_t i) { return CALoader::Parse(CALoader::certs[i]); };
  Zuq::Comm::ChainCertificateValidator validator;
  // Each list holds an intermediate alone, without its issuer. By the table above, 1 is issued by
  // entry 0, 3 and 5 by entry 4, and 8 by entry 7.
  for (std::size_t i : {1u, 3u, 5u, 8u}) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(validator.Validate({held(i)}));
  }
  // The thumbprint of DigiCert Global Root CA as published; a lower-case form never matches.
  Zuq::Comm::ThumbprintCertificateValidator pinned({"A8985D3A65E5E5C4B2D7D66D40C6DD2FB19C5436"});
  Zuq::Comm::ThumbprintCertificateValidator lower({"a8985d3a65e5e5c4b2d7d66d40c6dd2fb19c5436"});
  EXPECT_TRUE(pinned.Validate({held(4)}));
  EXPECT_FALSE(lower.Validate({held(4)}));
  // Entry 6 has the same subject as the pinned root but is another certificate, so its thumbprint
  // differs.
  EXPECT_FALSE(pinned.Validate({held(6)}));
}

std::string Base64Der(const Certificate& certificate) {
  return Zuq::Comm::Base64::Encode(Zuq::Comm::CertificateDer(certificate.get()));
}

TEST(CALoaderTest, ACertificateThatDoesNotParseIsLoggedWithItsIndexAndTheOthersStillLoad) {
  using Zuq::Comm::Testing::CertificateRequest;
  Zuq::Comm::Testing::LogCapture log;
  std::vector<Certificate> made;
  std::vector<std::string> texts;
  for (const char* name : {"First loaded", "Corrupted", "Last loaded"}) {
    made.push_back(Zuq::Comm::Testing::Issue(CertificateRequest(name).Ca(), nullptr).certificate);
    texts.push_back(Base64Der(made.back()));
  }
  // Characters 8 to 15 encode bytes 6 to 11, which all become zero. The text keeps its length and
  // stays valid Base64, so the failure has to come from parsing the certificate and not from
  // decoding the text.
  texts[1].replace(8, 8, "AAAAAAAA");  // the DER header no longer holds a certificate
  // The views point into the strings, so they are made only after the last change to texts, which
  // must stay alive and unchanged during the load.
  const std::vector<std::string_view> views(texts.begin(), texts.end());

  CALoader::load(views);
  EXPECT_TRUE(CertStore::Certificates().Contains(made[0].get()));
  // made[1] itself is still intact, as only its text was damaged; it is absent because the loader
  // never got a readable copy of it.
  EXPECT_FALSE(CertStore::Certificates().Contains(made[1].get()));
  EXPECT_TRUE(CertStore::Certificates().Contains(made[2].get()));
  // The index counts from zero, so the second of the three is certificate 1. The count without a
  // filter then shows that nothing else was logged as an error.
  EXPECT_EQ(log.CountErrors("証明書の追加に失敗しました: certificate 1: "), 1) << log.Text();
  EXPECT_EQ(log.CountErrors(), 1) << log.Text();
}

}  // namespace
}  // namespace Util
