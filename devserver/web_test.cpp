// The HTTPS role over real TLS on the server's own certificates: the account fetch (checked by
// decrypting its answer here), documents, content files, scripts and what is recorded.
#include "devserver/web.h"

#include <openssl/evp.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "devserver/test_support.h"

namespace Zuq::DevServer {
namespace {

using namespace testing;

const std::array<std::uint8_t, 16> kIv{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
const std::string kNonce = "0123abcd-0000-4000-8000-00000000cafe";

Bytes Key() {
  Bytes key(32);
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(0xA0 + i);
  return key;
}

std::string Decrypt(ByteView key, std::string_view base64) {
  Bytes cipher = *web::FromBase64(base64);
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                          &EVP_CIPHER_CTX_free);
  std::string plain(cipher.size() + 16, '\0');
  int written = 0, last = 0;
  EVP_DecryptInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key.data(), kIv.data());
  EVP_DecryptUpdate(context.get(), reinterpret_cast<unsigned char*>(plain.data()), &written,
                    cipher.data(), static_cast<int>(cipher.size()));
  EXPECT_EQ(EVP_DecryptFinal_ex(context.get(),
                                reinterpret_cast<unsigned char*>(plain.data()) + written, &last),
            1);
  plain.resize(static_cast<std::size_t>(written + last));
  return plain;
}

class WebRoleTest : public ::testing::Test {
 protected:
  WebRoleTest() {
    ServerOptions o = TestOptions();
    Account ascii;
    std::string guid = "0123456789abcdef", key = "fedcba9876543210";
    std::copy(guid.begin(), guid.end(), ascii.guid.begin());
    std::copy(key.begin(), key.end(), ascii.key.begin());
    ascii.uid = 21;
    ascii.display_name = "Tester \"T\"";
    o.accounts.push_back(ascii);
    o.web = true;
    o.common_key = Key();
    o.web_tokens = {{21, "t1", kIv, std::nullopt}, {11, "a/b?c", kIv, std::nullopt}};
    o.documents = {{"/hosts.json", "{\"x\":1}"}};
    o.content_dir = content_.string();
    std::filesystem::create_directories(content_ / "bundles" / "b1");
    std::ofstream(content_ / "bundles" / "b1" / "data.bin") << "bundle bytes";
    std::ofstream(content_.parent_path() / "outside.txt") << "secret";
    server_ = std::make_unique<VenueServer>(o);
    tls_.root_pem = server_->pki()->root_pem();
    tls_.server_name = "localhost";
  }
  ~WebRoleTest() override { std::filesystem::remove_all(content_.parent_path()); }

  // The status line and the body of one GET.
  std::pair<std::string, std::string> Get(const std::string& target) {
    RawClient client(server_->host(), server_->port(Role::Web), &tls_);
    std::string request = "GET " + target + " HTTP/1.1\r\nHost: localhost\r\n\r\n";
    client.Send(ByteView(reinterpret_cast<const std::uint8_t*>(request.data()), request.size()));
    std::string answer = client.ReceiveUntilClosed();
    std::size_t head = answer.find("\r\n\r\n");
    if (head == std::string::npos) return {answer, {}};
    return {answer.substr(0, answer.find("\r\n")), answer.substr(head + 4)};
  }

  std::filesystem::path content_ = std::filesystem::temp_directory_path() /
                                   ("zuq-web-" + std::to_string(::getpid())) / "content";
  std::unique_ptr<VenueServer> server_;
  RawTlsOptions tls_;
};

TEST_F(WebRoleTest, TheFetchAnswersTheAccountsRecordEncrypted) {
  auto [status, body] = Get("/api/fetch/" + kNonce + "/t1/1.0");
  EXPECT_EQ(status, "HTTP/1.1 200 OK");
  ASSERT_TRUE(body.starts_with("{\"param\":\"")) << body;
  std::string param = body.substr(10, body.size() - 12);
  std::string record = Decrypt(Key(), param);
  EXPECT_NE(record.find("\"GUID\":\"0123456789abcdef\""), std::string::npos) << record;
  EXPECT_NE(record.find("\"Key\":\"fedcba9876543210\""), std::string::npos);
  EXPECT_NE(record.find("\"PlayerName\":\"Tester \\\"T\\\"\""), std::string::npos);

  server_->SetWebRecord("t1", "{\"own\":true}");
  EXPECT_EQ(Decrypt(Key(), Get("/api/fetch/" + kNonce + "/t1/1.0").second.substr(10, 24)),
            "{\"own\":true}");
  EXPECT_EQ(Get("/api/fetch/" + kNonce + "/a%2Fb%3Fc/1.0").first,
            "HTTP/1.1 500 Internal Server Error")
      << "account 11's bytes are not ASCII, so it has no record";
}

TEST_F(WebRoleTest, RefusalsDocumentsAndContent) {
  const std::pair<std::string, std::string> cases[] = {
      {"/api/fetch/" + kNonce + "/unknown/1.0", "HTTP/1.1 403 Forbidden"},
      {"/api/fetch/0123ABCD-0000-4000-8000-00000000cafe/t1/1.0", "HTTP/1.1 404 Not Found"},
      {"/api/fetch/" + kNonce + "/t1/2.0", "HTTP/1.1 404 Not Found"},
      {"/hosts.json?v=1", "HTTP/1.1 200 OK"},
      {"/bundles/b1/data.bin", "HTTP/1.1 200 OK"},
      {"/bundles/../../outside.txt", "HTTP/1.1 404 Not Found"},
      {"/bundles/b1", "HTTP/1.1 404 Not Found"},
  };
  for (const auto& [target, status] : cases) EXPECT_EQ(Get(target).first, status) << target;
  EXPECT_EQ(Get("/api/fetch/" + kNonce + "/unknown/1.0").second, "denied");
  EXPECT_EQ(Get("/hosts.json").second, "{\"x\":1}");
  EXPECT_EQ(Get("/bundles/b1/data.bin").second, "bundle bytes");
  std::vector<Record> seen = server_->recorder().Requests(Role::Web);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front().note, "/api/fetch/" + kNonce + "/unknown/1.0");
}

TEST_F(WebRoleTest, ScriptsReplaceStatusAndBodyOrCloseOrStaySilent) {
  server_->Script(Role::Web, 0, Reply{.status = 403, .body = Bytes{'n', 'o'}});
  EXPECT_EQ(Get("/hosts.json"),
            (std::pair<std::string, std::string>{"HTTP/1.1 403 Forbidden", "no"}));
  server_->Script(Role::Web, 0, Reply{.fault = Fault::Close});
  EXPECT_EQ(Get("/hosts.json").first, "");
  server_->Script(Role::Web, 0, Reply{.fault = Fault::NoAnswer});
  {
    RawClient client(server_->host(), server_->port(Role::Web), &tls_);
    std::string request = "GET /hosts.json HTTP/1.1\r\n\r\n";
    client.Send(ByteView(reinterpret_cast<const std::uint8_t*>(request.data()), request.size()));
    EXPECT_TRUE(server_->recorder().WaitFor(
        [](const std::vector<Record>& all) {
          return std::count_if(all.begin(), all.end(), [](const Record& r) {
                   return r.role == Role::Web && r.kind == EventKind::Request;
                 }) == 3;
        },
        5s));
    EXPECT_EQ(server_->stats().open_connections, 1u) << "held open, unanswered";
  }
  EXPECT_EQ(Get("/hosts.json").first, "HTTP/1.1 200 OK") << "scripts are used up";
}

TEST(WebPartsTest, FetchPathsAndHeads) {
  EXPECT_EQ(web::FetchToken("/api/fetch/" + kNonce + "/a%2Fb%3Fc/1.0"), "a/b?c");
  EXPECT_FALSE(web::FetchToken("/api/fetch/" + kNonce + "/a/b/1.0"));
  EXPECT_FALSE(web::FetchToken("/api/fetch/" + kNonce + "//1.0"));
  EXPECT_FALSE(web::FetchToken("/api/fetch/" + kNonce + "/bad%zz/1.0"));
  web::RequestHead head;
  EXPECT_EQ(web::ParseHead("GET / HTTP/1.1\r\n", head), web::HeadState::Incomplete);
  EXPECT_EQ(web::ParseHead("GET /a?b HTTP/1.1\r\nHost: x\r\n\r\n", head), web::HeadState::Ready);
  EXPECT_EQ(head.path, "/a");
  EXPECT_EQ(head.target, "/a?b");
  EXPECT_EQ(web::ParseHead("GET a HTTP/1.1\r\n\r\n", head), web::HeadState::Bad);
  EXPECT_EQ(web::ParseHead(std::string(web::kMaxHeadBytes + 1, 'x'), head), web::HeadState::Bad);
}

}  // namespace
}  // namespace Zuq::DevServer
