#pragma once

#include "ODBC/ODBCInternalException.h"

namespace Orvel {
namespace ODBC {

// A type code that a descriptor record cannot take; the descriptor setters
// report it as HY021 with its component and key.
class InvalidTypeException : public ODBCInternalException
{
public:
    using ODBCInternalException::ODBCInternalException;
};

// An SQL type code refused by a parameter record.
class InvalidSQLTypeException : public InvalidTypeException
{
public:
    using InvalidTypeException::InvalidTypeException;
};

// A C type code refused by an application record.
class InvalidCTypeException : public InvalidTypeException
{
public:
    using InvalidTypeException::InvalidTypeException;
};

} // namespace ODBC
} // namespace Orvel
