// The modern evaluation's weights: one table of named middlegame/endgame pairs and where each term's entries sit in it.
#pragma once

#include <cstdint>

// One weight: its name (what the tuner writes back), its middlegame and its endgame value in centipawns.
struct EvalWeight {
  const char* name;
  std::int16_t mg;
  std::int16_t eg;
};

// Sizes of the terms that hold more than one entry.
constexpr int MaterialKinds = 5;           // pawn .. queen
constexpr int PstKinds = 6;                // pawn .. king
constexpr int PstSquares = 32;             // files a..d of each rank: files e..h read their mirror
constexpr int KnightMobilityCounts = 9;    // 0..8 squares
constexpr int BishopMobilityCounts = 14;   // 0..13
constexpr int RookMobilityCounts = 15;     // 0..14
constexpr int QueenMobilityCounts = 28;    // 0..27
constexpr int Ranks = 8;                   // indexed by the rank seen from the owner's side, 0 = first rank
constexpr int KingAttackerCounts = 8;      // 0..7 or more pieces aiming at the king's zone
constexpr int AttackingKinds = 4;          // knight, bishop, rook, queen, as aimers at the king and as checkers
constexpr int ThreatVictims = 5;           // pawn .. queen, as the man threatened

// Where each term starts in the table; a term of several entries is indexed from its start.
namespace weight {
constexpr int Material = 0;                                   // + kind - Pawn
constexpr int Pst = Material + MaterialKinds;                 // + (kind - Pawn) * PstSquares + square index
constexpr int KnightMobility = Pst + PstKinds * PstSquares;   // + reachable squares
constexpr int BishopMobility = KnightMobility + KnightMobilityCounts;
constexpr int RookMobility = BishopMobility + BishopMobilityCounts;
constexpr int QueenMobility = RookMobility + RookMobilityCounts;
constexpr int PassedPawn = QueenMobility + QueenMobilityCounts;  // + relative rank
constexpr int PassedBlocked = PassedPawn + Ranks;             // + relative rank: a man stands on the stop square
constexpr int PassedSafePath = PassedBlocked + Ranks;         // + relative rank: no enemy man on or attack of the path
constexpr int PassedOwnKingDistance = PassedSafePath + Ranks;    // per square of distance to the stop square, by rank weight
constexpr int PassedEnemyKingDistance = PassedOwnKingDistance + 1;
constexpr int IsolatedPawn = PassedEnemyKingDistance + 1;
constexpr int DoubledPawn = IsolatedPawn + 1;
constexpr int BackwardPawn = DoubledPawn + 1;
constexpr int ConnectedPawn = BackwardPawn + 1;                // + relative rank: defended by a pawn
constexpr int PhalanxPawn = ConnectedPawn + Ranks;             // + relative rank: a pawn beside it
constexpr int KingAttackers = PhalanxPawn + Ranks;             // + pieces aiming at the king's zone (capped)
constexpr int KingZoneAttacks = KingAttackers + KingAttackerCounts;  // + kind - Knight: per zone square attacked
constexpr int SafeCheck = KingZoneAttacks + AttackingKinds;    // + kind - Knight: per square that checks safely
constexpr int PawnShield = SafeCheck + AttackingKinds;         // + rank of the own pawn nearest the king on a file, 0 none
constexpr int PawnStorm = PawnShield + Ranks;                  // + rank of the enemy pawn nearest the king on a file, 0 none
constexpr int KingOpenFile = PawnStorm + Ranks;                // no pawn at all on a file by the king
constexpr int KingHalfOpenFile = KingOpenFile + 1;             // no own pawn on a file by the king
constexpr int BishopPair = KingHalfOpenFile + 1;
constexpr int RookOpenFile = BishopPair + 1;
constexpr int RookHalfOpenFile = RookOpenFile + 1;
constexpr int QueenOpenFile = RookHalfOpenFile + 1;
constexpr int QueenHalfOpenFile = QueenOpenFile + 1;
constexpr int RookOnSeventh = QueenHalfOpenFile + 1;
constexpr int QueenOnSeventh = RookOnSeventh + 1;
constexpr int KnightOutpost = QueenOnSeventh + 1;
constexpr int BishopOutpost = KnightOutpost + 1;
constexpr int ThreatByPawn = BishopOutpost + 1;                // + victim kind - Pawn
constexpr int ThreatByMinor = ThreatByPawn + ThreatVictims;    // + victim kind - Pawn
constexpr int ThreatByRook = ThreatByMinor + ThreatVictims;    // + victim kind - Pawn
constexpr int Hanging = ThreatByRook + ThreatVictims;          // attacked and not defended, pawns excluded
constexpr int Tempo = Hanging + 1;
constexpr int Count = Tempo + 1;
}  // namespace weight

// The table, in the order above; eval_weights.cpp holds it and the tuner rewrites that file.
extern const EvalWeight EvalWeights[weight::Count];
