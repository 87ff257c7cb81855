#pragma once

class CSequence;
struct RValue;

// The sequence a script value names: a sequence object itself, a text by sequence name, any other
// value by sequence index. Null when it names none (an object of another kind names none).
CSequence* Sequence_FromValue(const RValue* value);
