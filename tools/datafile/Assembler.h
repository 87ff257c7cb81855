#pragma once

#include "datafile/GameChunks.h"

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

// Bytecode from text, for data files whose code is interpreted. One instruction a line, named as
// the code listing names it: the mnemonic with its type suffixes, then its operands.
//   push.i 5              push.s "ab"           push.d 1.5            push.b true
//   push.v self.hp        pop.v.i global.total  push.v arg.argument0  pop.v.v local.a[]
//   push.i.e -3           push.l.v local.x      push.g.v global.n     push.b.v builtin.room
//   conv.i.v              popz.v                dup.v 1               dup.i swap 2 1
//   pop.e.v 4 0           b loop                call.i $PRINT 1       ret.v
//   chkindex              pushaf                setstatic             break -11
//   .word 0xaabbccdd      loop:                 ; a comment           push.i @catch
// A variable is scope.name, with [] when its index is on the stack; the scope is self, other, all,
// noone, global, builtin, local, localself, stacktop, keyed, outer, never, arg, static, stack (the
// scope is on the stack), or a number (an object index, or an instance id from 100000).
// "label:" marks a branch, pushenv and popenv target; "@label" as an int32 is its byte offset.
// ".pos N" gives the instructions that follow the source position N (a debug entry).
namespace datafile {

// What is wrong with a line: "line N: ...".
class AssemblyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The code of one record; strings go into the writer's string table. Labels are given as byte
// offsets in *labels when asked for (a start offset of a shared entry). Throws AssemblyError.
CodeDef Assemble(DataFileWriter& writer, const std::string& name, const std::string& source,
                 std::map<std::string, uint32_t>* labels = nullptr);

struct VariableCounts {
    int32_t globals = 0;
    int32_t instances = 0;
    int32_t maxLocals = 0;
};

// "CODE", "VARI" and "FUNC" for the code: each variable and function named in it gets one record
// whose chain runs through every instruction that names it.
void WriteBytecode(DataFileWriter& writer, const std::vector<CodeDef>& code, const VariableCounts& counts,
                   uint8_t formatVersion);

}  // namespace datafile
