// CCompute: the expression language of "$" parameters over a variable map. Integers,
// quoted strings, variables (a name may splice in a parenthesised sub-expression, so
// a(1+1) names a2), parentheses and C-like binary operators; a failed evaluation
// gives "". Temporary values live in a buffer that is reused from one evaluation to
// the next, so evaluating a typical condition allocates nothing.
#pragma once

#include <bitset>
#include <cstddef>
#include <string>
#include <vector>

#include "script/CVariables.h"

namespace velmora {

class CCompute : public CVariables {
 public:
  explicit CCompute(int charset);

  // Characters that open and close string literals (none until added).
  void addQuote(char quote) { m_quotes.set(static_cast<unsigned char>(quote)); }
  int charset() const { return m_charset; }

  // The result's string form, or "" when the evaluation fails.
  std::string compute(const std::string& text);
  // Evaluates into result (keeping the result's kind); returns true on failure.
  bool compute(const std::string& text, CVariant& result);

  // Nested parentheses deeper than this fail rather than exhaust the stack.
  static constexpr int kMaxDepth = 200;

 private:
  enum Operator : unsigned char {
    OP_NONE,
    OP_MULTIPLY,
    OP_DIVIDE,
    OP_MODULO,
    OP_ADD,
    OP_SUBTRACT,
    OP_LESS,
    OP_GREATER,
    OP_LESS_EQUAL,
    OP_GREATER_EQUAL,
    OP_EQUAL,
    OP_NOT_EQUAL,
    OP_AND,
    OP_OR,
  };

  // One entry of the operand/operator list of an expression level. An operand refers
  // to a variable's own value, or holds a temporary value.
  struct Item {
    Operator op = OP_NONE;
    const CVariant* ref = nullptr;
    CVariant value;
    const CVariant& get() const { return ref != nullptr ? *ref : value; }
  };

  // Parsing state of one evaluation.
  struct Scan {
    const char* text;
    std::size_t size;
    std::size_t pos;
  };

  static Operator matchOperator(const Scan& scan, std::size_t& length);
  static int precedence(Operator op);

  bool evaluateLevel(Scan& scan, int depth);
  bool scanOperand(Scan& scan, int depth);
  void scanNumber(Scan& scan, bool negative);
  void scanString(Scan& scan);
  bool scanName(Scan& scan, int depth);
  bool reduce(std::size_t base, unsigned levels);
  static bool apply(Operator op, Item& left, const Item& right);

  int m_charset;
  std::bitset<256> m_quotes;
  std::vector<Item> m_items;
  // One name buffer per nesting depth, so a name can splice a sub-expression that
  // itself names variables.
  std::vector<std::string> m_names;
};

}  // namespace velmora
