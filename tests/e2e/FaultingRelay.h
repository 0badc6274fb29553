// A node between the driver and the plain test node: the client library's
// scripted server answers the start-up and the topology (one node, itself)
// and passes every other request to the real node, each connection over one
// of its own, except the requests the test cuts, which it answers with the
// failure chosen (and then, for a write time-out, only after the real node
// applied the request) or holds a while before passing them on.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CQLClient/src/protocol/ByteWriter.h"
#include "tests/CQLClient/src/net/ScriptedServer.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {

// Stands between a CQL client and a real node, relaying requests and making one chosen request
// fail or wait. Server callbacks send the relayed requests to Pass, which notes each one, decides
// under m_lock whether it is the one to cut, and then talks to the node over a socket kept for the
// calling thread. Texts learned from PREPARE answers let a later EXECUTE be judged and listed by
// its statement. A test arms a cut with CutAt and watches it through Requests and IsHolding while
// the server threads run.
class FaultingRelay
{
public:
    using Frame = CQLClient::ScriptedServer::Frame;
    using Action = CQLClient::ScriptedServer::Action;

    // READ_TIMEOUT, UNAVAILABLE and SERVER_ERROR are answered without the real node ever seeing
    // the request.
    enum class Failure
    {
        READ_TIMEOUT,
        UNAVAILABLE,
        SERVER_ERROR,
        // Applied by the real node, then answered as a write time-out.
        WRITE_TIMEOUT,
        // Held for HELD_SECONDS before it is passed on (IsHolding meanwhile).
        HELD
    };
    static constexpr int HELD_SECONDS = 3;

    // The request's kind (QUERY, EXECUTE, BATCH) and its text (a prepared
    // one's text for EXECUTE; "" for a BATCH).
    using Cut = std::function<bool(uint8_t opcode, const std::string& text)>;

    // The host must be a numeric IPv4 address, because Upstream converts it with inet_pton, which
    // looks up no names.
    FaultingRelay(const std::string& host, int port)
        : m_host(host), m_port(port), m_server([this](const Frame& request) { return Pass(request); })
    {
        m_server.setBeforeAnswer([this](const Frame& request) {
            // The match is on exact text in a QUERY, so a prepared read of the same system tables
            // is relayed like any other statement.
            const bool isTopology = (0x07 == request.opcode) &&
                                    ((std::string::npos != request.query.find("FROM system.local")) ||
                                     (std::string::npos != request.query.find("FROM system.peers")));
            // Opcodes outside these four, the start-up among them, get an empty Action and do not
            // reach Pass, so they never appear in Requests.
            const bool isRelayed = !isTopology && ((0x07 == request.opcode) || (0x09 == request.opcode) ||
                                                   (0x0A == request.opcode) || (0x0D == request.opcode));
            return isRelayed ? Pass(request) : Action{};
        });
    }

    ~FaultingRelay()
    {
        // This body runs before m_server is destroyed, so server threads may still be waiting in
        // ReadFrame; the shutdown makes their recv return, and ReadFrame then gives an empty
        // frame.
        std::lock_guard<std::mutex> lock(m_lock);
        for (const auto& upstream : m_upstreams)
        {
            ::shutdown(upstream.second, SHUT_RDWR);
            ::close(upstream.second);
        }
    }

    int Port() const { return m_server.port(); }

    // From now on the cutAt-th request (from 1) the predicate picks fails so.
    void CutAt(int cutAt, Failure failure, Cut cut)
    {
        // The four fields change together, so no request is judged by a new predicate with an old
        // count. Pass calls the predicate with this lock held, so the predicate must not call
        // CutAt, Requests or ClearRequests, which would lock the mutex again.
        std::lock_guard<std::mutex> lock(m_lock);
        m_cutAt = cutAt;
        m_failure = failure;
        m_cut = std::move(cut);
        m_picked = 0;
    }

    // The requests passed so far, one line each ("QUERY text", "EXECUTE text", "BATCH").
    std::vector<std::string> Requests()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_requests;
    }

    // Whether the request cut with HELD is being held.
    bool IsHolding() const { return m_isHolding; }

    void ClearRequests()
    {
        // Only the list is emptied; an armed cut and its count of picked requests stay as they
        // are.
        std::lock_guard<std::mutex> lock(m_lock);
        m_requests.clear();
    }

private:
    // Loops because recv may return fewer bytes than asked for. A closed connection (0) and an
    // error (-1) both give false, and the buffer may then be partly filled.
    static bool ReadAll(int fd, uint8_t* data, size_t size)
    {
        while (size > 0)
        {
            const ssize_t count = ::recv(fd, data, size, 0);
            if (count <= 0)
            {
                return false;
            }
            data += count;
            size -= static_cast<size_t>(count);
        }
        return true;
    }

    static bool WriteAll(int fd, const std::vector<uint8_t>& bytes)
    {
        size_t offset = 0;
        while (offset < bytes.size())
        {
            // MSG_NOSIGNAL turns a write to a closed connection into an error return, where
            // SIGPIPE would by default end the test process.
            const ssize_t count = ::send(fd, bytes.data() + offset, bytes.size() - offset, MSG_NOSIGNAL);
            if (count <= 0)
            {
                return false;
            }
            offset += static_cast<size_t>(count);
        }
        return true;
    }

    // Builds the nine header bytes (version, flags 0, two of stream, opcode, four of body length)
    // and appends the body. The stream goes high byte first: 258 becomes 1, 2.
    static std::vector<uint8_t> FrameOf(uint8_t version, int16_t stream, uint8_t opcode,
                                        const std::vector<uint8_t>& body)
    {
        std::vector<uint8_t> bytes = {version, 0, static_cast<uint8_t>(static_cast<uint16_t>(stream) >> 8),
                                      static_cast<uint8_t>(stream), opcode};
        CQLClient::ByteWriter writer(bytes);
        writer.writeInt(static_cast<int32_t>(body.size()));
        writer.writeRaw(body.data(), body.size());
        return bytes;
    }

    // A whole response frame; empty when the connection broke.
    static std::vector<uint8_t> ReadFrame(int fd)
    {
        std::vector<uint8_t> bytes(9);
        if (!ReadAll(fd, bytes.data(), 9))
        {
            return {};
        }
        // The body length is big-endian in bytes 5 to 8: 0, 0, 1, 4 means 260, so the whole frame
        // takes 269 bytes.
        const uint32_t length = (uint32_t(bytes[5]) << 24) | (uint32_t(bytes[6]) << 16) |
                                (uint32_t(bytes[7]) << 8) | bytes[8];
        bytes.resize(9 + length);
        if ((0 != length) && !ReadAll(fd, bytes.data() + 9, length))
        {
            return {};
        }
        return bytes;
    }

    // This server thread's connection to the real node, started at the
    // request's protocol version; -1 when it cannot be made.
    int Upstream(uint8_t version)
    {
        {
            // The lock covers only the lookup, so a slow connect does not hold up other threads.
            // The key is the calling thread's own id, so no other thread can add the same entry
            // meanwhile.
            std::lock_guard<std::mutex> lock(m_lock);
            const auto found = m_upstreams.find(std::this_thread::get_id());
            if (m_upstreams.end() != found)
            {
                return found->second;
            }
        }
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        inet_pton(AF_INET, m_host.c_str(), &address.sin_addr);
        address.sin_port = htons(static_cast<uint16_t>(m_port));
        if (0 != ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)))
        {
            ::close(fd);
            return -1;
        }
        std::vector<uint8_t> startup;
        CQLClient::ByteWriter(startup).writeStringMap({{"CQL_VERSION", "3.0.0"}});
        // The mask clears the top bit, which marks responses: 0x84 becomes 0x04. Any reply other
        // than opcode 0x02, such as a demand for authentication, counts as a failed connection.
        const std::vector<uint8_t> ready =
            (WriteAll(fd, FrameOf(version & 0x7F, 0, 0x01, startup))) ? ReadFrame(fd) : std::vector<uint8_t>();
        if ((ready.size() < 9) || (0x02 != ready[4]))
        {
            ::close(fd);
            return -1;
        }
        std::lock_guard<std::mutex> lock(m_lock);
        // Stored only once the start-up has succeeded; from here the map owns the socket and the
        // destructor closes it.
        m_upstreams[std::this_thread::get_id()] = fd;
        return fd;
    }

    // Reads a two-byte big-endian length at the offset and that many bytes after it: 0, 2, 0xAB,
    // 0xCD gives the two bytes 0xAB 0xCD. A body too short for either part gives an empty string.
    static std::string ShortBytes(const std::vector<uint8_t>& body, size_t offset)
    {
        if (body.size() < offset + 2)
        {
            return std::string();
        }
        const size_t length = (size_t(body[offset]) << 8) | body[offset + 1];
        return (body.size() < offset + 2 + length)
                   ? std::string()
                   : std::string(body.begin() + offset + 2, body.begin() + offset + 2 + length);
    }

    // Writes an error body: the code, the message, then the fields that belong to that code. The
    // order differs between kinds: the time-outs give responses received (0) before those required
    // (1), while UNAVAILABLE gives the required count (1) before the live one (0).
    std::vector<uint8_t> FailureFrame(const Frame& request, Failure failure)
    {
        std::vector<uint8_t> body;
        CQLClient::ByteWriter writer(body);
        switch (failure)
        {
        case Failure::READ_TIMEOUT:
            writer.writeInt(0x1200);
            writer.writeString("Operation timed out - received only 0 responses.");
            writer.writeShort(0x0001);
            writer.writeInt(0);
            writer.writeInt(1);
            writer.writeByte(0);
            break;
        case Failure::UNAVAILABLE:
            writer.writeInt(0x1000);
            writer.writeString("Cannot achieve consistency level ONE");
            writer.writeShort(0x0001);
            writer.writeInt(1);
            writer.writeInt(0);
            break;
        case Failure::WRITE_TIMEOUT:
            writer.writeInt(0x1100);
            writer.writeString("Operation timed out - received only 0 responses.");
            writer.writeShort(0x0001);
            writer.writeInt(0);
            writer.writeInt(1);
            writer.writeString((0x0D == request.opcode) ? "BATCH" : "SIMPLE");
            break;
        case Failure::SERVER_ERROR:
        // Pass clears the cut after holding a request, so this label only completes the switch.
        case Failure::HELD:
            writer.writeInt(0x0000);
            writer.writeString("java.lang.RuntimeException: the relay's failure");
            break;
        }
        return CQLClient::ScriptedServer::frame(request, 0x00, body);
    }

    Action Pass(const Frame& request)
    {
        std::string text = request.query;
        bool isCut = false;
        Failure failure = Failure::SERVER_ERROR;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (0x0A == request.opcode)
            {
                // An EXECUTE body starts with the prepared id, not the text. An id not seen in a
                // PREPARE answer yields an empty text.
                text = m_prepared[ShortBytes(request.body, 0)];
            }
            const char* kind = (0x07 == request.opcode)   ? "QUERY "
                               : (0x09 == request.opcode) ? "PREPARE "
                               : (0x0A == request.opcode) ? "EXECUTE "
                               : (0x0D == request.opcode) ? "BATCH "
                                                          : "OTHER ";
            // Noted before the cut is decided, so a request that is cut is listed too, as are
            // PREPARE requests.
            m_requests.push_back(kind + text);
            // Only requests the predicate accepts are counted, and equality cuts just one: with
            // cutAt 2 the first match passes, the second is cut and the third passes again. A
            // cutAt of 0 never matches, as the count is at least 1 when compared.
            if ((0x09 != request.opcode) && m_cut && m_cut(request.opcode, text) && (++m_picked == m_cutAt))
            {
                isCut = true;
                failure = m_failure;
            }
        }
        if (isCut && (Failure::HELD == failure))
        {
            // The sleep runs without m_lock, so the test can call Requests and other connections
            // can go on meanwhile. Clearing isCut then sends the request on as an ordinary one.
            m_isHolding = true;
            std::this_thread::sleep_for(std::chrono::seconds(HELD_SECONDS));
            m_isHolding = false;
            isCut = false;
        }
        if (isCut && (Failure::WRITE_TIMEOUT != failure))
        {
            return {FailureFrame(request, failure), false};
        }
        const int fd = Upstream(request.version);
        // The client's stream number is kept, so the node's answer can go back unchanged and still
        // match its request.
        if ((fd < 0) || !WriteAll(fd, FrameOf(request.version & 0x7F, request.stream, request.opcode, request.body)))
        {
            return {{}, true};
        }
        std::vector<uint8_t> answer = ReadFrame(fd);
        if (answer.empty())
        {
            return {{}, true};
        }
        if (isCut)
        {
            // Only WRITE_TIMEOUT is still cut here; the node's real answer has been read and is
            // dropped in favour of the failure.
            return {FailureFrame(request, failure), false};
        }
        // A prepared result: [int kind 4][short bytes id] ...
        if ((0x09 == request.opcode) && (0x08 == answer[4]) && (answer.size() > 13) && (4 == answer[12]))
        {
            // Without the nine header bytes, the id follows the four-byte result kind, hence
            // offset 4.
            const std::vector<uint8_t> body(answer.begin() + 9, answer.end());
            std::lock_guard<std::mutex> lock(m_lock);
            m_prepared[ShortBytes(body, 4)] = request.query;
        }
        return {answer, false};
    }

    std::string m_host;
    int m_port;
    // Guards the maps, the request list and the cut's settings and count; m_isHolding is atomic
    // and is read without it.
    std::mutex m_lock;
    std::map<std::thread::id, int> m_upstreams;
    std::map<std::string, std::string> m_prepared;
    std::vector<std::string> m_requests;
    Cut m_cut;
    int m_cutAt = 0;
    int m_picked = 0;
    Failure m_failure = Failure::SERVER_ERROR;
    std::atomic<bool> m_isHolding{false};
    // Last: its threads call the members above.
    CQLClient::ScriptedServer m_server;
};

} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
