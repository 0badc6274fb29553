#pragma once

// Every SQL-to-SQL and C-to-SQL family's bodies: the tables and the choosing
// creators see which classes are built.
#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverter.h"
