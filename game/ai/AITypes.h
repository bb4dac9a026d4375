#pragma once

// The words the brains decide in. The score arrays of the AI templates are indexed by these values,
// so designers order their records by them.

// A kind of behaviour being scored; also the index into every score array.
enum class AIActionType : int { Stand = 0, Move = 1, Attack = 2, RunAway = 3 };
inline constexpr int kAIActionTypeCount = 4;

// The key of an action object in a brain's action table; None = no action selected.
enum class AIActionRunType : int { None = -1, Stand = 0, Move = 1, Attack = 2, AttackMove = 3, RunAway = 4 };

// The condition whose score the NPC brain adds.
enum class AIDecisionType : int { AttackRange = 0, TargetRange = 1, RunAway = 2 };

// The state whose score is added.
enum class AIStateType : int { normal = 0, warning = 1 };

// How the rival brain rates an enemy: weaker (Attack), even (Warning) or stronger (RunAway).
enum class AITargetStateType : int { Attack = 0, Warning = 1, RunAway = 2 };
