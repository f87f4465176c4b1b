/*
 * Parses the mervo-fx command line into an FxOptions and later pushes it into a CPraEffects chain.
 * ParseFxArguments walks the arguments once: anything not starting with "--" is collected as a
 * file name, and each of the four known options consumes the next argument as its value. Parser
 * checks the count, number syntax and range of each value, writes the first problem into the
 * caller's error string and stops the parse. A stage stays off unless its option appears, and a
 * repeated option overwrites the earlier value. ApplyTo sets values for the given stages, then
 * switches every stage on or off by whether its option is present.
 */
#include "tools/fx/FxOptions.h"

#include "effects/CPraEffects.h"

#include <charconv>
#include <cmath>
#include <sstream>

namespace mervo {

// Printed by main for help and after argument errors. The ranges listed match the Field bounds
// used in ParseFxArguments.
const char* const kFxUsage =
    "usage: mervo-fx IN.wav OUT.wav [--amplify DB] [--echo MS,DECAY]\n"
    "                [--phaser DRY,WET,FEEDBACK,RATE,DEPTH,BASE] [--eq G1,G2,G3,G4,G5,G6,G7,G8]\n"
    "Runs a 16-bit PCM WAV file through the recording effects and writes a WAV file of the same\n"
    "format. A stage is on when its option is given. Ranges (those of the effect panels):\n"
    "  --amplify  gain -12 … 12 dB (whole number)\n"
    "  --echo     delay 1 … 1000 ms (whole number), decay 0.1 … 0.9\n"
    "  --phaser   dry -1 … 1, wet -1 … 1, feedback -0.9 … 0.9, sweep rate 0.1 … 1.5,\n"
    "             depth 3 … 6 octaves, base frequency -10 … 150 Hz\n"
    "  --eq       eight band gains -12 … 12 dB (whole numbers), 80 Hz up to about 14.6 kHz\n";

namespace {

// getline yields no empty piece after a trailing comma, so one is added back. "10,0.5," gives
// three parts and fails the echo count rather than passing as two. An empty text gives no parts,
// and ",5" gives "" and "5".
std::vector<std::string> SplitCommas(const std::string& text) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, ',')) parts.push_back(part);
  if (!text.empty() && text.back() == ',') parts.emplace_back();
  return parts;
}

// Display name plus inclusive bounds of one value. `name` is only borrowed, so it must outlive the
// parse call that uses it.
struct Field {
  const char* name;
  double min;
  double max;
};

// Every failure writes to *error_ and returns false, so callers chain checks with || and stop at
// the first bad value.
class Parser {
 public:
  explicit Parser(std::string* error) : error_(error) {}

  // from_chars must consume the whole text. "5x", " 5" and an overflowing number fail, and so does
  // "+5", because integer from_chars takes no plus sign.
  bool Whole(const std::string& option, const std::string& text, const Field& field,
             int32_t* value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, *value);
    if (text.empty() || ec != std::errc() || ptr != end)
      return Fail(option, field, "'" + text + "' is not a whole number");
    return InRange(option, field, *value);
  }

  // Floating from_chars accepts "inf" and "nan", which the isfinite test rejects. Exponents such
  // as "1e-1" are accepted, and a leading plus is not.
  bool Decimal(const std::string& option, const std::string& text, const Field& field,
               float* value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, *value);
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(*value))
      return Fail(option, field, "'" + text + "' is not a decimal number");
    // Compared in single precision, so "0.9" (0.9f) is within a range that ends at 0.9.
    return InRange(option, field, *value, static_cast<float>(field.min),
                   static_cast<float>(field.max));
  }

  // Runs before any parts[i] is read, so the indexing below stays in range.
  bool Count(const std::string& option, const std::vector<std::string>& parts, size_t expected,
             const std::string& form) {
    if (parts.size() == expected) return true;
    *error_ = option + " takes " + form + " (" + std::to_string(expected) +
              " values separated by commas)";
    return false;
  }

 private:
  // The test is inclusive at both ends. The message prints the Field's double bounds, not the
  // compared values.
  template <typename T>
  bool InRange(const std::string& option, const Field& field, T value, T min, T max) {
    if (value >= min && value <= max) return true;
    std::ostringstream range;
    range << field.min << " … " << field.max;
    return Fail(option, field, "out of range (" + range.str() + ")");
  }
  // Whole numbers are compared as double, which holds any int32_t exactly.
  bool InRange(const std::string& option, const Field& field, int32_t value) {
    return InRange<double>(option, field, value, field.min, field.max);
  }
  bool Fail(const std::string& option, const Field& field, const std::string& why) {
    *error_ = option + ": " + field.name + " " + why;
    return false;
  }

  std::string* error_;
};

}  // namespace

std::optional<FxOptions> ParseFxArguments(const std::vector<std::string>& args,
                                          std::string* error) {
  FxOptions options;
  Parser parse(error);
  std::vector<std::string> files;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A single-dash argument such as "-h" counts as a file name here, and a bare "--" is an
    // unknown option. Only main looks for help, and only in the first argument.
    if (arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
      files.push_back(arg);
      continue;
    }
    if (arg != "--amplify" && arg != "--echo" && arg != "--phaser" && arg != "--eq") {
      *error = "unknown option " + arg;
      return std::nullopt;
    }
    if (i + 1 >= args.size()) {
      *error = arg + " needs a value";
      return std::nullopt;
    }
    // The value is taken whatever it looks like, so "--amplify -3" works, and "--amplify --echo"
    // fails later as a bad number.
    const std::string& value = args[++i];
    // Split for every option, though --amplify parses the whole value, so "3,4" fails there as not
    // a whole number.
    const std::vector<std::string> parts = SplitCommas(value);
    if (arg == "--amplify") {
      int32_t db = 0;
      if (!parse.Whole(arg, value, {"gain", -12, 12}, &db)) return std::nullopt;
      options.amplifyDb = db;
    } else if (arg == "--echo") {
      FxOptions::Echo echo;
      if (!parse.Count(arg, parts, 2, "MS,DECAY") ||
          !parse.Whole(arg, parts[0], {"delay", 1, 1000}, &echo.delayMs) ||
          !parse.Decimal(arg, parts[1], {"decay", 0.1, 0.9}, &echo.decay))
        return std::nullopt;
      options.echo = echo;
    } else if (arg == "--phaser") {
      FxOptions::PhaseShift p;
      if (!parse.Count(arg, parts, 6, "DRY,WET,FEEDBACK,RATE,DEPTH,BASE") ||
          !parse.Decimal(arg, parts[0], {"dry", -1, 1}, &p.dry) ||
          !parse.Decimal(arg, parts[1], {"wet", -1, 1}, &p.wet) ||
          !parse.Decimal(arg, parts[2], {"feedback", -0.9, 0.9}, &p.feedback) ||
          !parse.Decimal(arg, parts[3], {"sweep rate", 0.1, 1.5}, &p.sweepRate) ||
          !parse.Decimal(arg, parts[4], {"depth", 3, 6}, &p.depth) ||
          !parse.Decimal(arg, parts[5], {"base frequency", -10, 150}, &p.baseHz))
        return std::nullopt;
      options.phaseShift = p;
    } else {
      std::array<int32_t, 8> gains{};
      if (!parse.Count(arg, parts, gains.size(), "G1,…,G8")) return std::nullopt;
      for (size_t b = 0; b < gains.size(); ++b) {
        // `name` lives until the end of this iteration, which covers the Whole call that reads it
        // through Field.
        const std::string name = "band " + std::to_string(b + 1) + " gain";
        if (!parse.Whole(arg, parts[b], {name.c_str(), -12, 12}, &gains[b])) return std::nullopt;
      }
      options.bandGainsDb = gains;
    }
  }
  // Files are counted only after all options, so they may be mixed with options; a third file is
  // the one reported.
  if (files.size() != 2) {
    *error = files.size() < 2 ? "an input and an output file are needed"
                              : "unexpected argument " + files[2];
    return std::nullopt;
  }
  options.input = files[0];
  options.output = files[1];
  return options;
}

// Stages that were not given keep whatever values the chain holds but are switched off below.
// Values are set before the switches.
void FxOptions::ApplyTo(CPraEffects& fx) const {
  if (amplifyDb) fx.SetGain(*amplifyDb);
  if (echo) {
    fx.SetDelay(echo->delayMs);
    fx.SetDecay(echo->decay);
  }
  if (phaseShift) {
    fx.SetDry(phaseShift->dry);
    fx.SetWet(phaseShift->wet);
    fx.SetFeedback(phaseShift->feedback);
    fx.SetSweepRate(phaseShift->sweepRate);
    fx.SetDepth(phaseShift->depth);
    fx.SetBaseFrequency(phaseShift->baseHz);
  }
  if (bandGainsDb)
    for (int b = 1; b <= CPraEffects::kBandCount; ++b) fx.SetBandGain(b, (*bandGainsDb)[b - 1]);
  fx.SetAmplifyOn(amplifyDb.has_value());
  fx.SetEchoOn(echo.has_value());
  fx.SetPhaseShiftOn(phaseShift.has_value());
  fx.SetEqualizerOn(bandGainsDb.has_value());
}

}  // namespace mervo
