/*
 * Compiles a CCode's text by running tokenizing, classification, parsing and resolution in order,
 * each feeding the next, and then preparing the tree. Any failure stops the chain and passes the
 * error-record count from before the attempt to NoteCompileSite.
 */
#include "code/Code_Main.h"

#include "code/Code_Error.h"
#include "code/Code_Phase1.h"
#include "code/Code_Phase2.h"
#include "code/Code_Phase3.h"
#include "code/Code_Phase4.h"

CCode::CCode(std::string_view codeText, bool isExpression)
    : codeKind(isExpression ? CODE_EXPRESSION : CODE_PROGRAM), text(codeText) {}

bool CCode::Compile() {
  const uint32_t before = g_Error.recordCount;
  auto phases = [&] {
    if (compiled) {
      RecordError(*this, 0, "Internal Error: Recompiling compiled code.");
      return false;
    }
    RTokenList1 tokens;
    if (!Tokenize(text, codeKind, tokens)) return false;
    RTokenList2 classified;
    if (!Classify(text, codeKind, tokens, classified)) return false;
    if (!ParseCode(*this, classified)) return false;
    if (!ResolveCode(*this)) return false;
    // An expression whose resolved root is a single constant keeps only that value and becomes
    // CODE_CONSTANT.
    if (codeKind == CODE_EXPRESSION && root.kind == NK_CONSTANT) {
      constValue = root.value;
      codeKind = CODE_CONSTANT;
    }
    PrepareCode(*this);
    compiled = true;
    return true;
  };
  if (phases()) return true;
  NoteCompileSite(*this, before);
  return false;
}
