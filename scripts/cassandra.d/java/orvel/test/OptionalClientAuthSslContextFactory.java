package orvel.test;

import java.util.Map;

import javax.net.ssl.SSLException;

import io.netty.handler.ssl.CipherSuiteFilter;
import io.netty.handler.ssl.ClientAuth;
import io.netty.handler.ssl.SslContext;
import io.netty.handler.ssl.SslContextBuilder;

import org.apache.cassandra.security.FileBasedSslContextFactory;

/**
 * Client TLS of the "secure" test node: the server asks for a client
 * certificate and verifies it against the truststore when the client sends
 * one, and accepts clients without one. Cassandra 5.0 itself only knows
 * "none" and "required", so one node could not otherwise serve one-way and
 * two-way TLS side by side.
 */
public class OptionalClientAuthSslContextFactory extends FileBasedSslContextFactory
{
    public OptionalClientAuthSslContextFactory(Map<String, Object> parameters)
    {
        super(parameters);
    }

    @Override
    public SslContext createNettySslContext(boolean verifyPeerCertificate, SocketType socketType,
                                            CipherSuiteFilter cipherFilter) throws SSLException
    {
        if (socketType != SocketType.SERVER)
            return super.createNettySslContext(verifyPeerCertificate, socketType, cipherFilter);

        SslContextBuilder builder = SslContextBuilder.forServer(buildKeyManagerFactory())
                                                     .clientAuth(ClientAuth.OPTIONAL)
                                                     .trustManager(buildTrustManagerFactory())
                                                     .sslProvider(getSslProvider())
                                                     .protocols(getAcceptedProtocols());
        if (cipher_suites != null && !cipher_suites.isEmpty())
            builder.ciphers(cipher_suites, cipherFilter);
        return builder.build();
    }
}
