/*
 * Builds DataType trees from two sources: the binary [option] of a protocol message and the CQL
 * text of a type. Both descend recursively, one node per type, and stop at the same nesting limit,
 * but they treat bad input differently. The binary reader throws ProtocolError, while the text
 * parser does not reject malformed text and falls back to a CUSTOM node. The text parser keeps its
 * position in m_pos, so each nested call resumes where the last one stopped.
 */
#include "CQLClient/src/protocol/DataType.h"

#include <cctype>
#include <map>

#include "CQLClient/src/protocol/ByteReader.h"
#include "CQLClient/src/protocol/ProtocolError.h"

namespace Orvel::CQLClient {

namespace {

constexpr int kMaxNesting = 32;

bool isSimpleId(int id) {
  return (id >= CASS_VALUE_TYPE_ASCII && id <= CASS_VALUE_TYPE_TINY_INT);
}

// The budget is passed by reference through the whole tree, and through further trees when the
// caller passes the same variable again. Each node costs one: with 2 left, map<text, int> needs
// three nodes and throws at the int. Depth counts from 0 at the root, so a node at depth 32 is
// still accepted.
DataTypePtr readOption(ByteReader& reader, int depth, int& budget) {
  if (depth > kMaxNesting) throw ProtocolError("type nesting too deep");
  if (--budget < 0) throw ProtocolError("type description too large");
  uint16_t id = reader.readUnsignedShort();
  auto type = std::make_shared<DataType>();
  type->type = static_cast<CassValueType>(id);
  switch (id) {
  case CASS_VALUE_TYPE_CUSTOM:
    type->customClass = std::string(reader.readString());
    break;
  case CASS_VALUE_TYPE_LIST:
  case CASS_VALUE_TYPE_SET:
    type->subTypes.push_back(readOption(reader, depth + 1, budget));
    break;
  case CASS_VALUE_TYPE_MAP:
    type->subTypes.push_back(readOption(reader, depth + 1, budget));
    type->subTypes.push_back(readOption(reader, depth + 1, budget));
    break;
  case CASS_VALUE_TYPE_UDT: {
    type->keyspace = std::string(reader.readString());
    type->name = std::string(reader.readString());
    uint16_t count = reader.readUnsignedShort();
    for (uint16_t i = 0; i < count; ++i) {
      // Name and type alternate on the wire, so both lists grow together and stay parallel.
      type->fieldNames.emplace_back(reader.readString());
      type->subTypes.push_back(readOption(reader, depth + 1, budget));
    }
    break;
  }
  case CASS_VALUE_TYPE_TUPLE: {
    uint16_t count = reader.readUnsignedShort();
    for (uint16_t i = 0; i < count; ++i) type->subTypes.push_back(readOption(reader, depth + 1, budget));
    break;
  }
  default:
    if (!isSimpleId(id)) throw ProtocolError("unknown type id " + std::to_string(id));
    break;
  }
  return type;
}

// Never destroyed: I/O threads may still parse type texts while the process exits.
const std::map<std::string, CassValueType, std::less<>>& simpleNames() {
  static const auto* names = new std::map<std::string, CassValueType, std::less<>>{
      {"ascii", CASS_VALUE_TYPE_ASCII},     {"bigint", CASS_VALUE_TYPE_BIGINT},
      {"blob", CASS_VALUE_TYPE_BLOB},       {"boolean", CASS_VALUE_TYPE_BOOLEAN},
      {"counter", CASS_VALUE_TYPE_COUNTER}, {"decimal", CASS_VALUE_TYPE_DECIMAL},
      {"double", CASS_VALUE_TYPE_DOUBLE},   {"float", CASS_VALUE_TYPE_FLOAT},
      {"int", CASS_VALUE_TYPE_INT},         {"text", CASS_VALUE_TYPE_VARCHAR},
      {"timestamp", CASS_VALUE_TYPE_TIMESTAMP}, {"uuid", CASS_VALUE_TYPE_UUID},
      {"varchar", CASS_VALUE_TYPE_VARCHAR}, {"varint", CASS_VALUE_TYPE_VARINT},
      {"timeuuid", CASS_VALUE_TYPE_TIMEUUID}, {"inet", CASS_VALUE_TYPE_INET},
      {"date", CASS_VALUE_TYPE_DATE},       {"time", CASS_VALUE_TYPE_TIME},
      {"smallint", CASS_VALUE_TYPE_SMALL_INT}, {"tinyint", CASS_VALUE_TYPE_TINY_INT},
  };
  return *names;
}

class TypeTextParser {
public:
  explicit TypeTextParser(std::string_view text) : m_text(text) {}

  DataTypePtr parse(int depth) {
    skipSpaces();
    auto type = std::make_shared<DataType>();
    // Text that ends early or nests too deep gives a CUSTOM node with an empty class name. Nothing
    // is consumed here, so the callers find neither a comma nor a closing bracket they expect and
    // unwind.
    if (depth > kMaxNesting || m_pos >= m_text.size()) {
      type->type = CASS_VALUE_TYPE_CUSTOM;
      return type;
    }
    if (m_text[m_pos] == '\'') {
      size_t end = m_text.find('\'', m_pos + 1);
      // A missing closing quote makes the class name run to the end of the text.
      if (end == std::string_view::npos) end = m_text.size();
      type->type = CASS_VALUE_TYPE_CUSTOM;
      type->customClass = std::string(m_text.substr(m_pos + 1, end - m_pos - 1));
      m_pos = end < m_text.size() ? end + 1 : end;
      return type;
    }
    std::string name = readName();
    skipSpaces();
    std::vector<DataTypePtr> params;
    if (m_pos < m_text.size() && m_text[m_pos] == '<') {
      ++m_pos;
      // For "map<text, int>" the first pass stops at the comma and goes round again; the second
      // stops at '>', consumes it and leaves with two parameters. A missing '>' also ends the
      // list.
      while (true) {
        params.push_back(parse(depth + 1));
        skipSpaces();
        if (m_pos < m_text.size() && m_text[m_pos] == ',') {
          ++m_pos;
          continue;
        }
        if (m_pos < m_text.size() && m_text[m_pos] == '>') ++m_pos;
        break;
      }
    }
    // Only the lowered copy is matched against keywords; name keeps its case for customClass and
    // user type names.
    std::string lower;
    for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The frozen wrapper leaves no trace: "frozen<list<int>>" gives the same tree as "list<int>".
    if (lower == "frozen" && params.size() == 1) return params[0];
    auto simple = simpleNames().find(lower);
    // A simple name followed by parameters is not that simple type; it falls through to CUSTOM
    // below.
    if (simple != simpleNames().end() && params.empty()) {
      type->type = simple->second;
    } else if ((lower == "list" || lower == "set") && params.size() == 1) {
      type->type = lower == "list" ? CASS_VALUE_TYPE_LIST : CASS_VALUE_TYPE_SET;
      type->subTypes = params;
    } else if (lower == "map" && params.size() == 2) {
      type->type = CASS_VALUE_TYPE_MAP;
      type->subTypes = params;
    } else if (lower == "tuple" && !params.empty()) {
      type->type = CASS_VALUE_TYPE_TUPLE;
      type->subTypes = params;
    } else if (!params.empty() || lower == "duration" || lower == "vector" || lower.empty()) {
      // Also reached by a wrong parameter count, such as "map<int>". Only the name is kept:
      // "vector<float, 3>" becomes CUSTOM with class "vector".
      type->type = CASS_VALUE_TYPE_CUSTOM;
      type->customClass = name;
    } else {
      // Any other bare name is a user type of the column's keyspace.
      type->type = CASS_VALUE_TYPE_UDT;
      // The text does not say which keyspace that is, so keyspace and the field lists stay empty.
      type->name = name;
    }
    return type;
  }

private:
  void skipSpaces() {
    while (m_pos < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_pos]))) ++m_pos;
  }

  std::string readName() {
    std::string name;
    if (m_pos < m_text.size() && m_text[m_pos] == '"') {
      ++m_pos;
      while (m_pos < m_text.size()) {
        if (m_text[m_pos] == '"') {
          // A doubled quote inside a quoted name stands for one quote: "a""b" reads as a"b.
          if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '"') {
            name += '"';
            m_pos += 2;
            continue;
          }
          ++m_pos;
          break;
        }
        name += m_text[m_pos++];
      }
      return name;
    }
    while (m_pos < m_text.size()) {
      char c = m_text[m_pos];
      // The delimiter stays unread, because parse() looks at it to decide what follows.
      if (c == '<' || c == '>' || c == ',' || std::isspace(static_cast<unsigned char>(c))) break;
      name += c;
      ++m_pos;
    }
    return name;
  }

  std::string_view m_text;
  size_t m_pos = 0;
};

} // namespace

DataTypePtr DataType::simple(CassValueType type) {
  auto result = std::make_shared<DataType>();
  result->type = type;
  return result;
}

DataTypePtr DataType::read(ByteReader& reader, int& budget) { return readOption(reader, 0, budget); }

DataTypePtr DataType::fromCqlText(std::string_view text) { return TypeTextParser(text).parse(0); }

} // namespace Orvel::CQLClient
