/*
 * Turns first-phase tokens one for one into classified tokens with the same positions. An
 * identifier followed by "(" becomes a function id, a known constant name becomes its value, and
 * any other identifier becomes a variable id. Literals become constants, and other tokens keep
 * their code.
 */
#include "code/Code_Phase2.h"

#include "code/Code_Constant.h"
#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Variable_Main.h"

bool Classify(std::string_view text, int32_t codeKind, const RTokenList1& in, RTokenList2& out) {
  ClearErrorFlag();
  out.clear();
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    const RToken1& t = in[i];
    RToken2& c = out.emplace_back();
    c.pos = t.pos;
    switch (t.kind) {
      case TK_IDENTIFIER:
        // The function test comes first, so a constant's name followed by "(" is looked up as a
        // function.
        if (i + 1 < in.size() && in[i + 1].kind == TK_OPEN) {
          std::optional<int32_t> id = FindFunction(t.text);
          // An unknown function stops the phase, and the output then ends with this token's
          // unfilled entry.
          if (!id) {
            RecordError(text, codeKind, t.pos, "Unknown function or script: " + t.text);
            return false;
          }
          c.kind = TK2_FUNCTION;
          c.id = *id;
        } else if (LookupConstant(t.text, c.value)) {
          c.kind = TK2_CONSTANT;
        } else {
          c.kind = TK2_VARIABLE;
          c.id = VariableId(t.text);
        }
        break;
      case TK_NUMBER:
        c.kind = TK2_CONSTANT;
        c.value = RValue(NumberValue(t.text));
        break;
      case TK_STRING:
        c.kind = TK2_CONSTANT;
        c.value = RValue(RString(t.text));
        break;
      default:
        c.kind = t.kind;
        break;
    }
  }
  return true;
}
