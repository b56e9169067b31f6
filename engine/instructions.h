// The processor's instructions, one line each:
//
//   INSTRUCTION(member, priority)  // stack effect
//
// `member` is the CProcessor member that runs it (op_ for operators, stmt_
// for statements) and names its enumerator, INST_<member>. `priority` orders
// operators: lower binds tighter, equal priorities associate to the left;
// 99 is for instructions that no operator reduces, which wait for the end
// of their list or statement.
//
// Stack effects read bottom to top, from the left operand (or the marker)
// up: [x] is the instruction's own marker, ref a variable reference, ground
// a VTX_GROUND entry, head and next a loop's VTX_PCFORLOOP* and
// VTX_PCFORNEXT entries, x? an entry that may be missing. A statement whose
// test skips its body (to its Else, Loop or Next) leaves nothing.
//
// This file is read once per table, each time with INSTRUCTION defined to
// give one entry: the INST_ enumeration and the member declarations in
// processor.h, s_insts and s_priorities in words.cpp. The order of the
// lines is the order of INST_, which nothing else relies on.
#ifndef INSTRUCTION
#error "define INSTRUCTION(member, priority) before including instructions.h"
#endif

INSTRUCTION(op_copy, 99)             // ref... [=] value... -> ref...: values into refs, mirrored
INSTRUCTION(op_plus1, 0)             // [+] x -> 0 + x
INSTRUCTION(op_plus, 6)              // a [+] b -> a + b
INSTRUCTION(op_minus1, 0)            // [-] x -> 0 - x
INSTRUCTION(op_minus, 6)             // a [-] b -> a - b
INSTRUCTION(op_hat, 2)               // a [^] b -> a ^ b
INSTRUCTION(op_aster, 3)             // a [*] b -> a * b
INSTRUCTION(op_slash, 3)             // a [/] b -> a / b; failing, it raises and leaves a, b
INSTRUCTION(op_backslash, 4)         // a [\] b -> a \ b, an integer; failing, it raises and leaves a, b
INSTRUCTION(op_mod, 5)               // a [Mod] b -> a Mod b; Mod 0 raises and leaves a, b
INSTRUCTION(op_amp, 7)               // a [&] b -> a & b
INSTRUCTION(op_incR, 1)              // [++] ref -> new value (prefix); the variable is updated
INSTRUCTION(op_incL, 1)              // ref [++] -> old value (postfix); the variable is updated
INSTRUCTION(op_decR, 1)              // [--] ref -> new value (prefix)
INSTRUCTION(op_decL, 1)              // ref [--] -> old value (postfix)
INSTRUCTION(op_lthan, 10)            // a [<] b -> Boolean
INSTRUCTION(op_gthan, 10)            // a [>] b -> Boolean
INSTRUCTION(op_lethan, 10)           // a [<=] b -> Boolean
INSTRUCTION(op_gethan, 10)           // a [>=] b -> Boolean
INSTRUCTION(op_neq, 10)              // a [<>] b -> Boolean
INSTRUCTION(op_equal, 10)            // a [=] b -> Boolean (a statement's later "=", or "==")
INSTRUCTION(op_triequal, 10)         // a [===] b -> Boolean: same type, same value or object
INSTRUCTION(op_trineq, 10)           // a [!==] b -> Boolean: Not (a === b)
INSTRUCTION(op_is, 11)               // a [Is] b -> Boolean: the same object
INSTRUCTION(op_not, 20)              // [Not] x -> Not x
INSTRUCTION(op_and, 21)              // a [And] b -> a And b
INSTRUCTION(op_or, 22)               // a [Or] b -> a Or b
INSTRUCTION(op_xor, 23)              // a [Xor] b -> a Xor b
INSTRUCTION(op_step, 99)             // ref lim step [step] next -> ref lim step; ref += step
INSTRUCTION(op_parenL, 99)           // [(] x -> x: a grouping parenthesis, gone at its ")"
INSTRUCTION(op_invoke, 99)           // obj dispid [.] arg... -> result: method call or property get
INSTRUCTION(op_invoke_put, 99)       // obj dispid [.=] arg... value -> result: property put
INSTRUCTION(op_call, 99)             // procedure [call] arg... -> result caller pc ground: a frame
INSTRUCTION(op_array, 99)            // array [()] index... -> element
INSTRUCTION(op_array_put, 99)        // array [()=] index... value -> Empty; the element is stored
INSTRUCTION(op_getref, 99)           // [GetRef] name -> procedure object
INSTRUCTION(op_exit, 99)             // [exit] ... -> nothing; ends a nested run (never produced)
INSTRUCTION(stmt_if, 99)             // [If] condition -> nothing; false skips to Else/ElseIf/End If
INSTRUCTION(stmt_selectcase, 99)     // [Select] value -> [Select] sel: the value, read once
INSTRUCTION(stmt_case, 99)           // [Select] sel [Case] value... -> ground, or [Select] sel
INSTRUCTION(stmt_caseelse, 99)       // [Select] sel [Case Else] -> ground
INSTRUCTION(stmt_do, 99)             // head [Do] condition -> head [Do] ground
INSTRUCTION(stmt_loopwhile, 99)     // head [Do] [Loop While] cond -> back to the head, or nothing
INSTRUCTION(stmt_loopuntil, 99)     // as stmt_loopwhile, the test turned round
INSTRUCTION(stmt_foreach, 99)        // [For Each] ref coll enum next -> the same + ground
INSTRUCTION(stmt_in, 99)             // [For Each] ref [In] coll -> [For Each] ref coll enum next
INSTRUCTION(stmt_for, 99)            // [For] ref lim step? -> [For] ref lim step [step] next ground
INSTRUCTION(stmt_next, 99)           // next ground [Next] -> next; back to the For line's separator
INSTRUCTION(stmt_goto, 99)           // [GoTo] label -> nothing; unwinds the blocks left, jumps
INSTRUCTION(stmt_return, 99)         // [Return] value... -> VTX_RETURN value... on the frame floor
INSTRUCTION(stmt_with, 99)           // [With] object -> nothing; the new innermost With target
INSTRUCTION(stmt_new, 99)            // [New] class -> object
INSTRUCTION(stmt_redim, 99)          // [ReDim] ref bound... -> Empty; ref holds a new array
INSTRUCTION(stmt_redimpreserve, 99)  // [ReDim Preserve] ref bound... -> Empty; keeps elements
