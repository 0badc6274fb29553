/*
 * Exposes ClusterSettings and SslContext to C callers as opaque handles. A cluster handle is the
 * address of a heap ClusterSettings that the setters write into directly; nothing connects here.
 * The TLS calls forward to an SslContext, which the caller creates and fills separately and then
 * attaches to the cluster. Void setters ignore a null handle, while those that return an error
 * refuse it with CASS_ERROR_LIB_BAD_PARAMS.
 */
#include "CQLClient/src/api/Handles.h"
#include "CQLClient/src/net/TlsLibrary.h"

using namespace Orvel::CQLClient;

namespace {
// Only converts the pointer, so each caller that dereferences the result tests the handle for null
// first.
ClusterSettings* settings(CassCluster* cluster) { return fromHandle<ClusterSettings>(cluster); }
std::vector<std::string> list(const char* text) { return ClusterSettings::splitList(text); }
} // namespace

extern "C" {

CassCluster* cass_cluster_new(void) { return toHandle<CassCluster>(new ClusterSettings); }

void cass_cluster_free(CassCluster* cluster) { delete settings(cluster); }

CassError cass_cluster_set_contact_points(CassCluster* cluster, const char* contact_points) {
  if (!cluster || !contact_points) return CASS_ERROR_LIB_BAD_PARAMS;
  // The text is split into a local list first, so a string that yields no points is refused and
  // the earlier contact points survive.
  std::vector<std::string> points = list(contact_points);
  if (points.empty()) return CASS_ERROR_LIB_BAD_PARAMS;
  settings(cluster)->contactPoints = std::move(points);
  return CASS_OK;
}

CassError cass_cluster_set_port(CassCluster* cluster, int port) {
  // Out-of-range ports are refused; the previous port (9042 by default) stays.
  if (!cluster || port <= 0 || port > 65535) return CASS_ERROR_LIB_BAD_PARAMS;
  settings(cluster)->port = port;
  return CASS_OK;
}

void cass_cluster_set_credentials(CassCluster* cluster, const char* username, const char* password) {
  if (!cluster) return;
  // A null name or password is stored as an empty string, and credentials still count as supplied
  // afterwards.
  settings(cluster)->username = username ? username : "";
  settings(cluster)->password = password ? password : "";
  settings(cluster)->hasCredentials = true;
}

void cass_cluster_set_ssl(CassCluster* cluster, CassSsl* ssl) {
  if (!cluster) return;
  settings(cluster)->ssl = SslContextPtr(fromHandle<SslContext>(ssl));
}

void cass_cluster_set_connect_timeout(CassCluster* cluster, unsigned timeout_ms) {
  if (cluster) settings(cluster)->connectTimeoutMs = timeout_ms;
}

void cass_cluster_set_request_timeout(CassCluster* cluster, unsigned timeout_ms) {
  if (cluster) settings(cluster)->requestTimeoutMs = timeout_ms;
}

void cass_cluster_set_node_timeout(CassCluster* cluster, unsigned timeout_ms) {
  if (cluster) settings(cluster)->nodeTimeoutMs = timeout_ms;
}

void cass_cluster_set_load_balance_round_robin(CassCluster* cluster) {
  if (cluster) settings(cluster)->loadBalancing = LoadBalancing::RoundRobin;
}

void cass_cluster_set_schema_on_demand(CassCluster* cluster, cass_bool_t enabled) {
  // Compares with cass_true and does not test for nonzero, so any other value turns the option
  // off.
  if (cluster) settings(cluster)->schemaOnDemand = enabled == cass_true;
}

void cass_cluster_set_token_aware_routing(CassCluster* cluster, cass_bool_t enabled) {
  if (cluster) settings(cluster)->tokenAware = enabled == cass_true;
}

void cass_cluster_set_client_timestamps(CassCluster* cluster, cass_bool_t enabled) {
  if (cluster) settings(cluster)->clientTimestamps = enabled == cass_true;
}

void cass_cluster_set_latency_aware_routing(CassCluster* cluster, cass_bool_t enabled) {
  if (cluster) settings(cluster)->latencyAware = enabled == cass_true;
}

void cass_cluster_set_whitelist_filtering(CassCluster* cluster, const char* hosts) {
  // Assignment replaces the previous list, so after two calls only the second call's hosts remain.
  if (cluster) settings(cluster)->hostWhitelist = list(hosts);
}

void cass_cluster_set_blacklist_filtering(CassCluster* cluster, const char* hosts) {
  if (cluster) settings(cluster)->hostBlacklist = list(hosts);
}

void cass_cluster_set_whitelist_dc_filtering(CassCluster* cluster, const char* dcs) {
  if (cluster) settings(cluster)->dcWhitelist = list(dcs);
}

void cass_cluster_set_blacklist_dc_filtering(CassCluster* cluster, const char* dcs) {
  if (cluster) settings(cluster)->dcBlacklist = list(dcs);
}

// Returns null when the TLS library has no recorded failure. Otherwise the text belongs to
// TlsLibrary, so the caller must not free it.
const char* cass_ssl_library_error(void) {
  const std::string& failure = TlsLibrary::get().failure;
  return failure.empty() ? nullptr : failure.c_str();
}

CassSsl* cass_ssl_new(void) {
  // Without a usable TLS library no context is made; the caller gets null and can read the reason
  // from cass_ssl_library_error.
  if (cass_ssl_library_error()) return nullptr;
  return toHandle<CassSsl>(static_cast<SslContext*>(new SslContext));
}

void cass_ssl_free(CassSsl* ssl) {
  // Uses release() and not delete, because a cluster may hold the same context through its
  // SslContextPtr.
  if (ssl) fromHandle<SslContext>(ssl)->release();
}

CassError cass_ssl_add_trusted_cert_n(CassSsl* ssl, const char* cert, size_t cert_length) {
  if (!ssl) return CASS_ERROR_LIB_BAD_PARAMS;
  return fromHandle<SslContext>(ssl)->addTrustedCerts(cert, cert_length);
}

void cass_ssl_set_verify_flags(CassSsl* ssl, int flags) {
  if (ssl) fromHandle<SslContext>(ssl)->setVerifyFlags(flags);
}

CassError cass_ssl_set_cert_n(CassSsl* ssl, const char* cert, size_t cert_length) {
  if (!ssl) return CASS_ERROR_LIB_BAD_PARAMS;
  return fromHandle<SslContext>(ssl)->setCertificate(cert, cert_length);
}

CassError cass_ssl_set_private_key_n(CassSsl* ssl, const char* key, size_t key_length, const char* password,
                                     size_t password_length) {
  if (!ssl) return CASS_ERROR_LIB_BAD_PARAMS;
  return fromHandle<SslContext>(ssl)->setPrivateKey(key, key_length, password, password_length);
}

} // extern "C"
