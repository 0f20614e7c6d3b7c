// Expression evaluation: one left-to-right scan into a flat list of operands and
// operators per parenthesis level, then one reduction pass per precedence level.
// The scanner guarantees that a level's list alternates operand, operator, operand.
#include "script/CCompute.h"

#include <cstdint>

#include "file/Charset.h"

namespace velmora {

namespace {
bool isSeparator(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isOperatorStart(char c) {
  switch (c) {
    case '&':
    case '|':
    case '!':
    case '<':
    case '=':
    case '>':
    case '%':
    case '*':
    case '+':
    case '-':
    case '/':
      return true;
    default:
      return false;
  }
}
bool isHexDigit(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Integer arithmetic wraps at 32 bits instead of overflowing.
int wrap(std::uint32_t value) {
  return static_cast<int>(value);
}
std::uint32_t bits(int value) {
  return static_cast<std::uint32_t>(value);
}
}  // namespace

CCompute::CCompute(int charset) : m_charset(charset), m_names(kMaxDepth + 2) {}

std::string CCompute::compute(const std::string& text) {
  Scan scan{text.data(), text.size(), 0};
  m_items.clear();
  std::string result;
  if (!evaluateLevel(scan, 0)) result = m_items.front().get().getString();
  m_items.clear();
  return result;
}

bool CCompute::compute(const std::string& text, CVariant& result) {
  Scan scan{text.data(), text.size(), 0};
  m_items.clear();
  const bool failed = evaluateLevel(scan, 0);
  if (!failed) result = m_items.front().get();
  m_items.clear();
  return failed;
}

CCompute::Operator CCompute::matchOperator(const Scan& scan, std::size_t& length) {
  const char c = scan.text[scan.pos];
  const char next = scan.pos + 1 < scan.size ? scan.text[scan.pos + 1] : '\0';
  length = 2;
  if (c == '&' && next == '&') return OP_AND;
  if (c == '|' && next == '|') return OP_OR;
  if (c == '!' && next == '=') return OP_NOT_EQUAL;
  if (c == '<' && next == '=') return OP_LESS_EQUAL;
  if (c == '=' && next == '=') return OP_EQUAL;
  if (c == '>' && next == '=') return OP_GREATER_EQUAL;
  length = 1;
  switch (c) {
    case '%':
      return OP_MODULO;
    case '*':
      return OP_MULTIPLY;
    case '+':
      return OP_ADD;
    case '-':
      return OP_SUBTRACT;
    case '/':
      return OP_DIVIDE;
    case '<':
      return OP_LESS;
    case '>':
      return OP_GREATER;
    default:
      return OP_NONE;
  }
}

int CCompute::precedence(Operator op) {
  switch (op) {
    case OP_MULTIPLY:
    case OP_DIVIDE:
    case OP_MODULO:
      return 1;
    case OP_ADD:
    case OP_SUBTRACT:
      return 2;
    case OP_LESS:
    case OP_GREATER:
    case OP_LESS_EQUAL:
    case OP_GREATER_EQUAL:
      return 3;
    case OP_EQUAL:
    case OP_NOT_EQUAL:
      return 4;
    case OP_AND:
      return 5;
    case OP_OR:
      return 6;
    default:
      return 0;
  }
}

// Scans up to the ")" that closes this level (or the end of the text) and reduces
// the level to one operand, left at the position where the level began.
bool CCompute::evaluateLevel(Scan& scan, int depth) {
  if (depth > kMaxDepth) return true;
  const std::size_t base = m_items.size();
  bool expectOperand = true;
  unsigned levels = 0;  // the precedence levels present, so absent ones cost no pass
  while (scan.pos < scan.size) {
    const char c = scan.text[scan.pos];
    if (isSeparator(c)) {
      ++scan.pos;
      continue;
    }
    if (c == ')') {
      ++scan.pos;
      break;
    }
    std::size_t length = 0;
    const Operator op = matchOperator(scan, length);
    if (op != OP_NONE) {
      if (!expectOperand) {
        m_items.emplace_back().op = op;
        levels |= 1u << precedence(op);
        scan.pos += length;
        expectOperand = true;
        continue;
      }
      // Only a number literal takes a sign; "-x" and "-(...)" are errors.
      const bool sign =
          (op == OP_ADD || op == OP_SUBTRACT) && scan.pos + 1 < scan.size && isDigit(scan.text[scan.pos + 1]);
      if (!sign) return true;
      ++scan.pos;
      scanNumber(scan, op == OP_SUBTRACT);
      expectOperand = false;
      continue;
    }
    if (!expectOperand) return true;  // two operands side by side
    if (scanOperand(scan, depth)) return true;
    expectOperand = false;
  }
  if (expectOperand) return true;  // empty level or a trailing operator
  return reduce(base, levels);
}

bool CCompute::scanOperand(Scan& scan, int depth) {
  const char c = scan.text[scan.pos];
  if (isDigit(c)) {
    scanNumber(scan, false);
    return false;
  }
  if (m_quotes.test(static_cast<unsigned char>(c))) {
    scanString(scan);
    return false;
  }
  if (c == '(') {
    ++scan.pos;
    return evaluateLevel(scan, depth + 1);
  }
  return scanName(scan, depth);
}

void CCompute::scanNumber(Scan& scan, bool negative) {
  const std::size_t start = scan.pos;
  const char* text = scan.text;
  const bool hex = scan.size - start >= 3 && text[start] == '0' &&
                   (text[start + 1] == 'x' || text[start + 1] == 'X') && isHexDigit(text[start + 2]);
  if (hex) {
    scan.pos = start + 2;
    while (scan.pos < scan.size && isHexDigit(text[scan.pos])) ++scan.pos;
  } else {
    while (scan.pos < scan.size && isDigit(text[scan.pos])) ++scan.pos;
  }
  std::uint32_t value = bits(CVariant::parseInt(text + start, scan.pos - start));
  if (negative) value = 0u - value;
  m_items.emplace_back().value.setInt(wrap(value));
}

// A literal runs to the next unescaped copy of its opening quote, or to the end.
void CCompute::scanString(Scan& scan) {
  const char quote = scan.text[scan.pos++];
  const char* const end = scan.text + scan.size;
  std::string literal;
  while (scan.pos < scan.size) {
    char c = scan.text[scan.pos];
    if (c == quote) {
      ++scan.pos;
      break;
    }
    if (c == '\\') {
      if (++scan.pos >= scan.size) break;
    }
    const std::size_t length = characterLength(m_charset, scan.text + scan.pos, end);
    literal.append(scan.text + scan.pos, length);
    scan.pos += length;
  }
  m_items.emplace_back().value.setString(std::move(literal));
}

// A name runs to a separator, an operator, ")" or the end; "(" splices in the string
// form of a sub-expression. An unknown variable is created with 0. Plain runs of the
// name are appended whole; ASCII bytes are never part of a multi-byte character.
bool CCompute::scanName(Scan& scan, int depth) {
  std::string& name = m_names[static_cast<std::size_t>(depth)];
  name.clear();
  const char* const end = scan.text + scan.size;
  std::size_t run = scan.pos;
  while (scan.pos < scan.size) {
    const char c = scan.text[scan.pos];
    if (static_cast<unsigned char>(c) >= 0x80) {
      scan.pos += characterLength(m_charset, scan.text + scan.pos, end);
      continue;
    }
    if (isSeparator(c) || c == ')') break;
    if (m_quotes.test(static_cast<unsigned char>(c))) return true;
    std::size_t operatorLength = 0;
    if (isOperatorStart(c) && matchOperator(scan, operatorLength) != OP_NONE) break;
    if (c == '(') {
      name.append(scan.text + run, scan.pos - run);
      ++scan.pos;
      if (evaluateLevel(scan, depth + 1)) return true;
      name += m_items.back().get().getString();
      m_items.pop_back();
      run = scan.pos;
      continue;
    }
    ++scan.pos;
  }
  name.append(scan.text + run, scan.pos - run);
  CVariant* variable = find(name);
  if (variable == nullptr) {
    setInt(name, 0);
    variable = find(name);
    if (variable == nullptr) return true;
  }
  m_items.emplace_back().ref = variable;
  return false;
}

// One pass per precedence level, each folding "operand operator operand" into the
// left operand and compacting the list in place.
bool CCompute::reduce(std::size_t base, unsigned levels) {
  std::size_t end = m_items.size();
  for (int level = 1; level <= 6 && end - base > 1; ++level) {
    if ((levels & (1u << level)) == 0) continue;
    std::size_t write = base + 1;
    for (std::size_t read = base + 1; read + 1 < end; read += 2) {
      if (precedence(m_items[read].op) == level) {
        if (apply(m_items[read].op, m_items[write - 1], m_items[read + 1])) return true;
        continue;
      }
      if (write != read) {
        m_items[write] = std::move(m_items[read]);
        m_items[write + 1] = std::move(m_items[read + 1]);
      }
      write += 2;
    }
    m_items.resize(write);
    end = write;
  }
  return false;
}

bool CCompute::apply(Operator op, Item& left, const Item& right) {
  const CVariant& a = left.get();
  const CVariant& b = right.get();
  int result = 0;
  switch (op) {
    case OP_MULTIPLY:
      result = wrap(bits(a.getInt()) * bits(b.getInt()));
      break;
    case OP_DIVIDE:
    case OP_MODULO: {
      const int divisor = b.getInt();
      if (divisor == 0) return true;
      const int dividend = a.getInt();
      if (divisor == -1)  // INT_MIN / -1 would overflow
        result = op == OP_DIVIDE ? wrap(0u - bits(dividend)) : 0;
      else
        result = op == OP_DIVIDE ? dividend / divisor : dividend % divisor;
      break;
    }
    case OP_ADD:
      if (!a.isNumeric() || !b.isNumeric()) {
        if (left.ref != nullptr) {
          left.value.setString(a.getString());
          left.ref = nullptr;
        }
        left.value.appendString(b.getString());
        return false;
      }
      result = wrap(bits(a.getInt()) + bits(b.getInt()));
      break;
    case OP_SUBTRACT:
      result = wrap(bits(a.getInt()) - bits(b.getInt()));
      break;
    case OP_LESS:
      result = a.getInt() < b.getInt();
      break;
    case OP_GREATER:
      result = a.getInt() > b.getInt();
      break;
    case OP_LESS_EQUAL:
      result = a.getInt() <= b.getInt();
      break;
    case OP_GREATER_EQUAL:
      result = a.getInt() >= b.getInt();
      break;
    case OP_EQUAL:
    case OP_NOT_EQUAL: {
      const bool equal =
          (!a.isString() && !b.isString()) ? a.getInt() == b.getInt() : a.getString() == b.getString();
      result = equal == (op == OP_EQUAL);
      break;
    }
    case OP_AND:
      result = a.getInt() != 0 && b.getInt() != 0;
      break;
    case OP_OR:
      result = a.getInt() != 0 || b.getInt() != 0;
      break;
    default:
      return true;
  }
  left.value.setInt(result);
  left.ref = nullptr;
  return false;
}

}  // namespace velmora
