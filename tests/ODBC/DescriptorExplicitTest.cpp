/*
 * Exercises explicit application descriptors from allocation on a connection to their release.
 * Handles are kept as integers, so the driver's table can still be asked for them after the object
 * is gone. Allocation works only on a connected connection, so the tests connect first. Freeing
 * goes through the owning connection, which takes the descriptor off its list and tells the delete
 * listeners. The last two tests add threads: one looks at the list from inside a notification, the
 * other races the free against the end of the statements that use the descriptor.
 */
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "ODBC/DescriptorDeleteListener.h"
#include "ODBC/ExplicitAppDescriptor.h"
#include "ODBC/Statement.h"
#include "tests/ODBC/DescriptorTestSupport.h"

namespace Orvel {
namespace ODBC {
namespace Test {
namespace {

// Records which descriptors told it they were freed.
class RecordingListener : public DescriptorDeleteListener
{
public:
    // Keeps the handle value and not the reference, because the test reads the list after the
    // descriptor has been freed.
    void OnDescriptorDeleted(Descriptor& descriptor) override { m_deleted.push_back(descriptor.GetHandle()); }

    // One entry per notification, so comparing with a one-element vector also proves that the
    // listener was told once and not twice.
    std::vector<uintptr_t> m_deleted;
};

// Explicit application descriptors allocated and freed on a connected
// connection, next to a statement's implicit ones.
class DescriptorExplicitTest : public DescriptorHarness
{
protected:
    // Connects without a window handle or prompt; SQL_NTS makes the driver find the end of the
    // text, and no completed connection string is asked for.
    static SQLRETURN Connect(Connection& connection)
    {
        const std::u16string text = u"DRIVER={Test};Host=h";
        return connection.SQLDriverConnectW(nullptr, reinterpret_cast<const SQLWCHAR*>(text.c_str()), SQL_NTS,
                                            nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    }

    // Returns the handle in the integer form that the driver's lookups take. The check is an
    // EXPECT because a fatal gtest assertion cannot be used in a function that returns a value.
    uintptr_t Allocate(Connection& connection)
    {
        SQLHANDLE handle = nullptr;
        EXPECT_EQ(SQL_SUCCESS, connection.SQLAllocHandle(SQL_HANDLE_DESC, &handle));
        return reinterpret_cast<uintptr_t>(handle);
    }

    // Reads the first diagnostic record of the fixture's own connection, not of another one a test
    // may create.
    std::u16string ConnectionState()
    {
        // Five SQLSTATE characters and a terminator; the zero fill yields an empty string when no
        // record is written.
        char16_t state[6] = {};
        Conn().GetDiagnostics().SQLGetDiagRec(1, state, nullptr, nullptr, 0, nullptr);
        return state;
    }

    Driver& TheDriver() { return m_handles.m_driver; }
};

TEST_F(DescriptorExplicitTest, AllocatedOnAConnectionAndFreedWithItsListenersTold)
{
    SQLHANDLE handle = nullptr;
    // Has to run before Connect: an unconnected connection refuses the allocation with 08003.
    EXPECT_EQ(SQL_ERROR, Conn().SQLAllocHandle(SQL_HANDLE_DESC, &handle));
    EXPECT_EQ(u"08003", ConnectionState());
    ASSERT_EQ(SQL_SUCCESS, Connect(Conn()));

    const uintptr_t value = Allocate(Conn());
    Descriptor* descriptor = TheDriver().GetAppDescriptor(value);
    ASSERT_NE(nullptr, descriptor);
    EXPECT_TRUE(descriptor->IsExplicit());
    EXPECT_TRUE(Conn().HasAppDescriptor(*descriptor));
    EXPECT_EQ(&Conn(), &descriptor->GetConnection());
    EXPECT_EQ(SQL_DESC_ALLOC_USER, Get<int16_t>(*descriptor, 0, SQL_DESC_ALLOC_TYPE));
    EXPECT_EQ(SQL_SUCCESS, Set(*descriptor, 0, SQL_DESC_TYPE, SQL_C_BINARY)); // bookmarks possible

    RecordingListener kept;
    RecordingListener removed;
    descriptor->AddDeleteListener(&kept);
    descriptor->AddDeleteListener(&removed);
    // This listener was registered and then withdrawn, so its empty list later shows that removal
    // takes effect, not that it was never added.
    descriptor->RemoveDeleteListener(&removed);
    // After this call the test goes on with the integer value alone, since the descriptor pointer
    // no longer refers to a live object.
    ASSERT_EQ(SQL_SUCCESS, Conn().SQLFreeHandle(SQL_HANDLE_DESC, reinterpret_cast<SQLHANDLE>(value)));
    EXPECT_EQ(std::vector<uintptr_t>{value}, kept.m_deleted);
    EXPECT_TRUE(removed.m_deleted.empty());
    EXPECT_EQ(nullptr, TheDriver().GetAppDescriptor(value));
    // Freed twice: the handle is gone.
    EXPECT_EQ(SQL_ERROR, Conn().SQLFreeHandle(SQL_HANDLE_DESC, reinterpret_cast<SQLHANDLE>(value)));
}

TEST_F(DescriptorExplicitTest, OnlyItsOwnExplicitDescriptorsAreFreedByAConnection)
{
    ASSERT_EQ(SQL_SUCCESS, Connect(Conn()));
    // A statement's implicit descriptor is in the same table, and refused.
    TheDriver().RegisterAppDescriptor(m_ard.GetHandle(), &m_ard);
    EXPECT_EQ(SQL_ERROR,
              Conn().SQLFreeHandle(SQL_HANDLE_DESC, reinterpret_cast<SQLHANDLE>(m_ard.GetHandle())));
    // An implicit descriptor gets HY017, whereas another connection's explicit descriptor gets
    // HY000 further down.
    EXPECT_EQ(u"HY017", ConnectionState());
    EXPECT_EQ(&m_ard, TheDriver().GetAppDescriptor(m_ard.GetHandle()));
    // Takes back the entry that the test registered by hand, so the table does not keep the
    // address of a fixture member.
    TheDriver().UnregisterAppDescriptor(m_ard.GetHandle());

    // A descriptor of another connection stays where it is.
    SQLHANDLE otherHandle = nullptr;
    // The second connection comes from the same environment, so both share one driver table and
    // the first can name the other's handle.
    ASSERT_EQ(SQL_SUCCESS, m_handles.m_environment->SQLAllocHandle(SQL_HANDLE_DBC, nullptr, &otherHandle));
    Connection& other = *TheDriver().GetConnection(reinterpret_cast<uintptr_t>(otherHandle));
    ASSERT_EQ(SQL_SUCCESS, Connect(other));
    const uintptr_t value = Allocate(other);
    EXPECT_EQ(SQL_ERROR, Conn().SQLFreeHandle(SQL_HANDLE_DESC, reinterpret_cast<SQLHANDLE>(value)));
    EXPECT_EQ(u"HY000", ConnectionState());
    EXPECT_NE(nullptr, TheDriver().GetAppDescriptor(value));

    // Freeing the other connection frees its descriptors and their handles.
    ASSERT_EQ(SQL_SUCCESS, other.SQLDisconnect());
    // The disconnect has to come first, as ODBC does not free a connection that is still open.
    // From here on the reference to the other connection must not be used.
    ASSERT_EQ(SQL_SUCCESS, m_handles.m_environment->SQLFreeHandle(SQL_HANDLE_DBC, otherHandle));
    EXPECT_EQ(nullptr, TheDriver().GetAppDescriptor(value));
}

// A statement told of a freed descriptor may wait for another thread that
// looks at the connection's descriptor list: the list is not held then.
TEST_F(DescriptorExplicitTest, ListenersAreToldOutsideTheConnectionsListLock)
{
    ASSERT_EQ(SQL_SUCCESS, Connect(Conn()));
    const uintptr_t value = Allocate(Conn());
    Descriptor& descriptor = *TheDriver().GetAppDescriptor(value);
    struct WaitingListener : public DescriptorDeleteListener
    {
        explicit WaitingListener(Connection& connection) : m_connection(connection) {}
        void OnDescriptorDeleted(Descriptor& deleted) override
        {
            // The lookup runs on a second thread and is joined inside the notification. If the
            // freeing thread still held the list lock, the lookup would wait for it and the join
            // would never return, so a regression shows as a hang.
            std::thread other([&] { m_isStillListed = m_connection.HasAppDescriptor(deleted); });
            other.join();
            m_wasTold = true;
        }
        Connection& m_connection;
        // Starts as true, so the final check can pass only if the lookup ran and found the
        // descriptor already off the list.
        bool m_isStillListed = true;
        bool m_wasTold = false;
    } listener(Conn());
    descriptor.AddDeleteListener(&listener);
    ASSERT_EQ(SQL_SUCCESS, Conn().SQLFreeHandle(SQL_HANDLE_DESC, reinterpret_cast<SQLHANDLE>(value)));
    EXPECT_TRUE(listener.m_wasTold);
    EXPECT_FALSE(listener.m_isStillListed);
}

// Freeing an explicit descriptor while the statements that use it go (by a
// disconnect, or one by one) on another thread: the descriptor never tells a
// statement that is gone, and a statement never touches a descriptor that is
// gone, whichever comes first.
TEST_F(DescriptorExplicitTest, ConcurrentFreeOfADescriptorAndItsStatements)
{
    // A race may show up in few runs, hence the many rounds. Even rounds end the statements by a
    // disconnect, odd rounds free them one by one.
    for (int32_t round = 0; round < 200; ++round)
    {
        ASSERT_EQ(SQL_SUCCESS, Connect(Conn()));
        const uintptr_t value = Allocate(Conn());
        std::vector<SQLHANDLE> statements(3, nullptr);
        for (SQLHANDLE& handle : statements)
        {
            ASSERT_EQ(SQL_SUCCESS, Conn().SQLAllocHandle(SQL_HANDLE_STMT, &handle));
            Statement& statement = *TheDriver().GetStatement(reinterpret_cast<uintptr_t>(handle));
            // Both slots get the same descriptor, so three statements hold six uses of it and each
            // statement has to let go twice.
            for (const SQLINTEGER slot : {SQL_ATTR_APP_ROW_DESC, SQL_ATTR_APP_PARAM_DESC})
            {
                ASSERT_EQ(SQL_SUCCESS, statement.SQLSetStmtAttrW(slot, reinterpret_cast<SQLPOINTER>(value),
                                                                 SQL_IS_POINTER));
            }
        }
        std::atomic<int32_t> ready{0};
        // Start gate: the first thread raises the counter to 1 and yields until the second makes
        // it 2, so both calls begin close together.
        const auto startTogether = [&ready] {
            ++ready;
            while (2 > ready.load())
            {
                std::this_thread::yield();
            }
        };
        std::thread freeDescriptor([&] {
            startTogether();
            // Success is expected in both kinds of round, so a disconnect that finishes first must
            // leave the explicit descriptor for this call to free.
            EXPECT_EQ(SQL_SUCCESS, Conn().SQLFreeHandle(SQL_HANDLE_DESC, reinterpret_cast<SQLHANDLE>(value)));
        });
        std::thread freeStatements([&] {
            startTogether();
            if (0 == round % 2)
            {
                EXPECT_EQ(SQL_SUCCESS, Conn().SQLDisconnect());
                return;
            }
            for (SQLHANDLE handle : statements)
            {
                EXPECT_EQ(SQL_SUCCESS, Conn().SQLFreeHandle(SQL_HANDLE_STMT, handle));
            }
        });
        freeDescriptor.join();
        freeStatements.join();
        if (0 != round % 2)
        {
            // Odd rounds freed the statements but left the connection open; it must be closed
            // before the next round connects again.
            ASSERT_EQ(SQL_SUCCESS, Conn().SQLDisconnect());
        }
        EXPECT_EQ(nullptr, TheDriver().GetAppDescriptor(value));
    }
}

} // namespace
} // namespace Test
} // namespace ODBC
} // namespace Orvel
