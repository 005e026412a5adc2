/*
 * Generates a throwaway CA and a server certificate signed by it, and returns them as PEM text.
 * One helper builds both certificates: without an issuer it makes a self-signed CA, with one a
 * server leaf. The CA must be made first, because the leaf copies its subject name and key
 * identifier and is signed with its key.
 */
#include "test_pki.hpp"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace lumora::testing {
namespace {

struct Freer {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
  void operator()(X509* p) const { X509_free(p); }
  void operator()(BIO* p) const { BIO_free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Freer>;
using Cert = std::unique_ptr<X509, Freer>;

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

// The context supplies what some values are computed from: "hash" digests the certificate's public
// key, and "keyid:always" copies the issuer's key identifier. The key must therefore already be
// set on cert. X509_add_ext stores a copy, so ext is freed here.
void add_ext(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  check(ext != nullptr, "extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// For a null issuer, issuer_key must be the private half of key, or the self-signature will not
// verify.
Cert make_cert(EVP_PKEY* key, const char* common_name, long serial, X509* issuer,
               EVP_PKEY* issuer_key, const std::vector<std::string>& hosts = {},
               const std::vector<std::string>& addresses = {}) {
  Cert cert(X509_new());
  // The field counts from zero, so 2 means X.509 v3, the version that allows extensions.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7 * 24 * 3600);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
  X509* signer = issuer ? issuer : cert.get();
  X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
  add_ext(cert.get(), signer, NID_subject_key_identifier, "hash");
  if (!issuer) {
    add_ext(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
    add_ext(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    add_ext(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
    add_ext(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
    add_ext(cert.get(), signer, NID_key_usage, "critical,digitalSignature");
    add_ext(cert.get(), signer, NID_ext_key_usage, "serverAuth");
    std::string names = "IP:127.0.0.1,DNS:localhost";
    for (const auto& host : hosts)
      if (host != "localhost") names += ",DNS:" + host;
    for (const auto& address : addresses)
      if (address != "127.0.0.1") names += ",IP:" + address;
    add_ext(cert.get(), signer, NID_subject_alt_name, names.c_str());
  }
  // Signing comes last because the signature covers every field and extension set above. X509_sign
  // returns the signature's length, or 0 on failure.
  check(X509_sign(cert.get(), issuer_key, EVP_sha256()) > 0, "sign");
  return cert;
}

std::string pem_of(X509* cert) {
  std::unique_ptr<BIO, Freer> bio(BIO_new(BIO_s_mem()));
  PEM_write_bio_X509(bio.get(), cert);
  char* data = nullptr;
  // data points into the BIO's own buffer, so the string is copied out before bio is destroyed.
  long n = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, n);
}

std::string pem_of(EVP_PKEY* key) {
  std::unique_ptr<BIO, Freer> bio(BIO_new(BIO_s_mem()));
  PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
  char* data = nullptr;
  long n = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, n);
}

}  // namespace

TestPki make_test_pki(const std::vector<std::string>& hosts,
                      const std::vector<std::string>& addresses) {
  Key ca_key(EVP_EC_gen("P-256"));
  Key server_key(EVP_EC_gen("P-256"));
  check(ca_key && server_key, "key");
  Cert ca = make_cert(ca_key.get(), "Lumora Test CA", 1, nullptr, ca_key.get());
  Cert server =
      make_cert(server_key.get(), "localhost", 2, ca.get(), ca_key.get(), hosts, addresses);
  return TestPki{pem_of(ca.get()), pem_of(server.get()), pem_of(server_key.get())};
}

}  // namespace lumora::testing
