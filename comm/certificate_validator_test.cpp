#include "comm/certificate_validator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/pem.h>

#include <cstdio>
#include <filesystem>

#include "comm/testing/log_capture.h"
#include "comm/testing/test_pki.h"

namespace Zuq::Comm {
namespace {

using Testing::CertificateRequest;
using Testing::Identity;
using Testing::Issue;
using Testing::TestPki;

class CertificateValidatorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { pki = new TestPki(TestPki::Make()); }
  static void TearDownTestSuite() { delete pki; }

  bool Validate(const CertificateChain& chain) {
    return ChainCertificateValidator(trusted_).Validate(chain);
  }

  static TestPki* pki;
  CertificateSet trusted_;
  Testing::LogCapture log_;
};
TestPki* CertificateValidatorTest::pki = nullptr;

TEST_F(CertificateValidatorTest, SetHoldsEachCertificateOnceInAdditionOrder) {
  EXPECT_TRUE(trusted_.Add(pki->intermediate.certificate));
  EXPECT_TRUE(trusted_.Add(pki->ca.certificate));
  // An equal certificate parsed from the same bytes is the same certificate.
  Certificate again = ParseCertificateDer(CertificateDer(pki->ca.certificate.get()));
  EXPECT_FALSE(trusted_.Add(again));
  EXPECT_TRUE(trusted_.Contains(again.get()));
  EXPECT_FALSE(trusted_.Contains(pki->leaf.certificate.get()));
  auto held = trusted_.Snapshot();
  ASSERT_EQ(held.size(), 2u);
  EXPECT_EQ(held[0], pki->intermediate.certificate);
  EXPECT_EQ(held[1], pki->ca.certificate);
  EXPECT_THROW(CertStore::Add(nullptr), std::invalid_argument);
}

TEST_F(CertificateValidatorTest, ParsingRejectsBytesThatAreNotOneCertificate) {
  std::vector<std::uint8_t> der = CertificateDer(pki->leaf.certificate.get());
  EXPECT_THROW(ParseCertificateDer(std::span(der).first(der.size() - 1)), CertificateError);
  der.push_back(0);
  EXPECT_THROW(ParseCertificateDer(der), CertificateError);
  EXPECT_THROW(ParseCertificateDer({}), CertificateError);
}

TEST_F(CertificateValidatorTest, AcceptsChainsThatEndBelowATrustedCertificate) {
  const Certificate& leaf = pki->leaf.certificate;
  const Certificate& intermediate = pki->intermediate.certificate;
  const Certificate& ca = pki->ca.certificate;
  trusted_.Add(ca);
  EXPECT_TRUE(Validate({leaf, intermediate}));
  EXPECT_TRUE(log_.Has(LogLevel::Info, "last :1")) << log_.Text();
  // A server that also sends the root passes when that root is trusted itself.
  EXPECT_TRUE(Validate({leaf, intermediate, ca}));
  EXPECT_TRUE(Validate({intermediate}));
  // A trusted intermediate anchors a chain of the leaf alone.
  EXPECT_FALSE(Validate({leaf}));
  trusted_.Add(intermediate);
  EXPECT_TRUE(Validate({leaf}));
  EXPECT_EQ(log_.CountErrors(), 1) << log_.Text();
}

TEST_F(CertificateValidatorTest, RejectsChainsWithAnError) {
  trusted_.Add(pki->ca.certificate);
  const Certificate& leaf = pki->leaf.certificate;
  const Certificate& intermediate = pki->intermediate.certificate;
  Identity plain = Issue(CertificateRequest("plain leaf"), &pki->intermediate);
  Identity underPlain = Issue(CertificateRequest("localhost"), &plain);
  Identity otherCa = Issue(CertificateRequest("Other CA").Ca(), nullptr);

  struct Case {
    const char* name;
    CertificateChain chain;
    const char* error;
  };
  const Case cases[] = {
      {"empty chain", {}, "empty"},
      {"broken leaf signature", {Testing::WithBrokenSignature(leaf), intermediate}, "not signed"},
      {"out of order", {intermediate, leaf}, "not a CA"},
      {"issuer is not a CA", {underPlain.certificate, plain.certificate, intermediate}, "not a CA"},
      {"unknown root", {otherCa.certificate}, "No trusted root"},
      {"missing intermediate", {leaf}, "No trusted root"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_.Clear();
    EXPECT_FALSE(Validate(c.chain));
    EXPECT_TRUE(log_.HasError(c.error)) << log_.Text();
  }
}

TEST_F(CertificateValidatorTest, AnEmptyStoreTrustsNothing) {
  EXPECT_FALSE(Validate({pki->leaf.certificate, pki->intermediate.certificate}));
  EXPECT_FALSE(Validate({pki->ca.certificate}));
}

TEST_F(CertificateValidatorTest, OfTwoTrustedCertificatesWithOneNameTheOneWithTheKeyDecides) {
  // Same subject as the test CA, another key.
  Identity decoy = Issue(CertificateRequest("Zuq Test Root CA").Ca(), nullptr);
  CertificateChain chain{pki->leaf.certificate, pki->intermediate.certificate};
  trusted_.Add(decoy.certificate);
  EXPECT_FALSE(Validate(chain));
  trusted_.Add(pki->ca.certificate);
  EXPECT_TRUE(Validate(chain));
}

TEST_F(CertificateValidatorTest, ATrustedCertificateThatIsNoCaAnchorsNothing) {
  Identity notCa = Issue(CertificateRequest("Zuq Test Root CA"), nullptr);
  Identity leaf = Issue(CertificateRequest("localhost"), &notCa);
  trusted_.Add(notCa.certificate);
  EXPECT_FALSE(Validate({leaf.certificate}));
}

TEST_F(CertificateValidatorTest, OtherValidators) {
  CertificateChain chain{pki->leaf.certificate};
  std::string thumbprint = ThumbprintCertificateValidator::Thumbprint(chain[0].get());
  ASSERT_EQ(thumbprint.size(), 40u);
  std::string lower = thumbprint;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_TRUE(ThumbprintCertificateValidator({"00", thumbprint}).Validate(chain));
  EXPECT_FALSE(ThumbprintCertificateValidator({lower}).Validate(chain));
  EXPECT_FALSE(ThumbprintCertificateValidator({thumbprint}).Validate({}));

  EXPECT_TRUE(DummyCertificateValidator().Validate({}));

  // The system's trust store does not know the test CA.
  EXPECT_FALSE(DefaultCertificateValidator().Validate(chain));
  EXPECT_TRUE(log_.HasError("Chain error: ")) << log_.Text();
}

TEST_F(CertificateValidatorTest, ImportAddsEveryCertificateOfABundle) {
  auto path = std::filesystem::temp_directory_path() /
              ("zuq-bundle-" + std::to_string(::getpid()) + ".pem");
  {
    std::unique_ptr<FILE, decltype(&fclose)> file(fopen(path.c_str(), "w"), fclose);
    ASSERT_TRUE(file);
    PEM_write_X509(file.get(), pki->ca.certificate.get());
    PEM_write_X509(file.get(), pki->intermediate.certificate.get());
  }
  CertStore::Import(path);
  EXPECT_TRUE(CertStore::Certificates().Contains(pki->ca.certificate.get()));
  EXPECT_TRUE(CertStore::Certificates().Contains(pki->intermediate.certificate.get()));
  std::size_t size = CertStore::Certificates().Size();
  CertStore::Import(path);
  EXPECT_EQ(CertStore::Certificates().Size(), size);
  std::filesystem::remove(path);
  EXPECT_THROW(CertStore::Import(path), CertificateError);
}

}  // namespace
}  // namespace Zuq::Comm
