#include "Support/SyncPointNotifier.h"

#include <cerrno>
#include <cstring>

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace Orvel {
namespace Support {

namespace {

typedef pthread_key_t* (*GetStepKeyFunction)();

const char STEP_KEY_EXPORT[] = "Orvel_GetStepKey";

} // namespace

pthread_key_t* SyncPointNotifier::LookUpStepKey()
{
    // dlsym hands back a data pointer; the export is a function.
    void* symbol = dlsym(RTLD_DEFAULT, STEP_KEY_EXPORT);
    if (nullptr == symbol)
    {
        return nullptr;
    }
    GetStepKeyFunction getStepKey;
    static_assert(sizeof(getStepKey) == sizeof(symbol), "function and data pointers differ in size");
    memcpy(&getStepKey, &symbol, sizeof(getStepKey));
    return getStepKey();
}

void SyncPointNotifier::NotifyEvent(StepRecord* record, const char* eventName)
{
    if ((nullptr == record) || (-1 == record->m_socket))
    {
        return;
    }

    // The prefix is read no further than the buffer could hold it, so an
    // unterminated prefix never makes us read the host's memory without end.
    char message[MESSAGE_CAPACITY];
    const char* prefix = record->m_prefix;
    const size_t prefixLength = strnlen(prefix, MESSAGE_CAPACITY);
    const size_t nameLength = (nullptr == eventName) ? 0 : strnlen(eventName, MESSAGE_CAPACITY);
    if (prefixLength + nameLength + 1 > MESSAGE_CAPACITY)
    {
        // A cut name would be a different event to the host.
        TurnOff(record);
        return;
    }
    memcpy(message, prefix, prefixLength);
    if (0 != nameLength)
    {
        memcpy(message + prefixLength, eventName, nameLength);
    }
    message[prefixLength + nameLength] = '\0';
    SendAndWaitAck(record, message, prefixLength + nameLength + 1);
}

void SyncPointNotifier::SendAndWaitAck(StepRecord* record, const char* message, size_t length)
{
    if ((nullptr == record) || (-1 == record->m_socket))
    {
        return;
    }
    const int socket = record->m_socket;

    // A short send is continued until every byte is out. MSG_NOSIGNAL: a host
    // that went away must not kill the process with SIGPIPE.
    size_t sent = 0;
    while (sent < length)
    {
        const ssize_t result = send(socket, message + sent, length - sent, MSG_NOSIGNAL);
        if (result < 0)
        {
            if (EINTR == errno)
            {
                continue;
            }
            TurnOff(record);
            return;
        }
        sent += static_cast<size_t>(result);
    }

    unsigned char ack = 1;
    ssize_t received;
    do
    {
        received = recv(socket, &ack, 1, 0);
    } while ((received < 0) && (EINTR == errno));

    if ((1 == received) && (0 == ack))
    {
        return;
    }
    TurnOff(record);
}

void SyncPointNotifier::TurnOff(StepRecord* record)
{
    close(record->m_socket);
    record->m_socket = -1;
}

} // namespace Support
} // namespace Orvel
