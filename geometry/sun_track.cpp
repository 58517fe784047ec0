#include "geometry/sun_track.h"

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <cmath>

namespace kivron {
namespace {

// The Julian date of 1970-01-01 0 h, where the POSIX count starts.
constexpr double kUnixEpochJulianDate = 2440587.5;

// The UTC Julian date as ERFA takes it: whole days and the fraction.
struct JulianDate {
  double day;
  double fraction;
};
JulianDate julianDate(double utcSeconds) {
  const double days = std::floor(utcSeconds / kSecondsPerDay);
  return {kUnixEpochJulianDate + days, (utcSeconds - days * kSecondsPerDay) / kSecondsPerDay};
}

// The geocentric place at `utcSeconds`, a cubic through the four nodes around the instant;
// `node` gives the node of an index.
template <typename Node>
Vector3 cubicPlace(double utcSeconds, Node node) {
  const double x = utcSeconds / kSunNodeSpacingSeconds;
  const auto first = static_cast<std::int64_t>(std::floor(x)) - 1;
  const double t = x - static_cast<double>(first);  // from 1 to 2 between the middle nodes
  const double weights[4] = {-(t - 1) * (t - 2) * (t - 3) / 6, t * (t - 2) * (t - 3) / 2,
                             -t * (t - 1) * (t - 3) / 2, t * (t - 1) * (t - 2) / 6};
  Vector3 place{};
  for (int k = 0; k < 4; ++k) {
    const Vector3& v = node(first + k);
    for (int i = 0; i < 3; ++i) place[i] += weights[k] * v[i];
  }
  return place;
}

}  // namespace

Vector3 apparentSunIntermediate(double utcSeconds) {
  // 1. Terrestrial time from UTC, with ERFA's table of leap seconds.
  const JulianDate utc = julianDate(utcSeconds);
  double tai1 = 0, tai2 = 0, tt1 = 0, tt2 = 0;
  eraUtctai(utc.day, utc.fraction, &tai1, &tai2);
  eraTaitt(tai1, tai2, &tt1, &tt2);
  // 2. The earth's heliocentric position and barycentric velocity; the sun's geometric
  //    direction is the opposite of the earth's heliocentric position. (The sun's own motion
  //    about the barycentre during the light time is a few kilometres: negligible.)
  double heliocentric[2][3], barycentric[2][3];
  eraEpv00(tt1, tt2, heliocentric, barycentric);
  double toSun[3] = {-heliocentric[0][0], -heliocentric[0][1], -heliocentric[0][2]};
  double distance = 0, direction[3];
  eraPn(toSun, &distance, direction);
  // 3. Annual aberration: the earth's velocity in units of the speed of light.
  double velocity[3];
  for (int i = 0; i < 3; ++i) velocity[i] = barycentric[1][i] * ERFA_AULT / ERFA_DAYSEC;
  const double bm1 = std::sqrt(1.0 - eraPdp(velocity, velocity));
  double apparent[3];
  eraAb(direction, velocity, distance, bm1, apparent);
  // 4. Into the intermediate frame of date (IAU 2000B precession-nutation, good to 1 mas).
  double toIntermediate[3][3], intermediate[3];
  eraC2i00b(tt1, tt2, toIntermediate);
  eraRxp(toIntermediate, apparent, intermediate);
  const double metres = distance * ERFA_DAU;
  return {intermediate[0] * metres, intermediate[1] * metres, intermediate[2] * metres};
}

// ERFA's eraEra00, written out for the POSIX count so that the many calls of a search skip its
// two reductions to one turn.
double earthRotationAngle(double utcSeconds) {
  constexpr double kJ2000 = 946728000.0;  // 2000-01-01 12:00 UTC, seconds since 1970
  const double days = utcSeconds / kSecondsPerDay;
  const double fraction = days + 0.5 - std::floor(days + 0.5);  // of the Julian day
  const double sinceJ2000 = (utcSeconds - kJ2000) / kSecondsPerDay;
  return ERFA_D2PI * (fraction + 0.7790572732640 + 0.00273781191135448 * sinceJ2000);
}

double apparentSunDeclination(double utcSeconds) {
  const Vector3 v = apparentSunIntermediate(utcSeconds);
  return std::atan2(v[2], std::hypot(v[0], v[1])) * ERFA_DR2D;
}

SunNodes::SunNodes(const std::vector<Stretch>& stretches) {
  if (stretches.empty()) return;
  auto nodeIndex = [](double when) {
    return static_cast<std::int64_t>(std::floor(when / kSunNodeSpacingSeconds));
  };
  double from = stretches.front().from, to = stretches.front().to;
  for (const Stretch& stretch : stretches) {
    from = std::min(from, stretch.from);
    to = std::max(to, stretch.to);
  }
  // The cubic reads the node before the instant's interval and the two after it.
  first_ = nodeIndex(from) - 1;
  const std::int64_t last = nodeIndex(to) + 2;
  const auto count = static_cast<std::size_t>(last - first_ + 1);
  nodes_.assign(count, Vector3{});
  present_.assign(count, 0);
  for (const Stretch& stretch : stretches) {
    for (std::int64_t index = nodeIndex(stretch.from) - 1; index <= nodeIndex(stretch.to) + 2;
         ++index) {
      const auto at = static_cast<std::size_t>(index - first_);
      if (present_[at] != 0) continue;
      nodes_[at] = apparentSunIntermediate(static_cast<double>(index) * kSunNodeSpacingSeconds);
      present_[at] = 1;
    }
  }
  // The table, from the nodes as a track without a site reads them: the right ascension
  // carried on through whole turns, so that a straight line between rows holds.
  tableStart_ = std::floor(from / kSunTableSpacingSeconds) * kSunTableSpacingSeconds;
  const auto rows = static_cast<std::size_t>((to - tableStart_) / kSunTableSpacingSeconds) + 2;
  table_.reserve(rows);
  double previous = 0.0;
  bool continued = false;  // the row before is in the table: carry the turns on from it
  for (std::size_t i = 0; i < rows; ++i) {
    const double when = tableStart_ + static_cast<double>(i) * kSunTableSpacingSeconds;
    const std::int64_t index = nodeIndex(when);
    if (!find(index - 1) || !find(index) || !find(index + 1) || !find(index + 2)) {
      table_.push_back({std::nan(""), std::nan("")});
      continued = false;
      continue;
    }
    const Vector3 v =
        cubicPlace(when, [this](std::int64_t node) -> const Vector3& { return *find(node); });
    double ascension = std::atan2(v[1], v[0]);
    if (continued) ascension = previous + std::remainder(ascension - previous, 2 * ERFA_DPI);
    previous = ascension;
    continued = true;
    table_.push_back({ascension, std::atan2(v[2], std::sqrt(v[0] * v[0] + v[1] * v[1]))});
  }
}

bool SunNodes::angles(double utcSeconds, SunAngles& angles) const {
  const double x = (utcSeconds - tableStart_) / kSunTableSpacingSeconds;
  if (!(x >= 0) || x + 1 >= static_cast<double>(table_.size())) return false;
  const auto i = static_cast<std::size_t>(x);
  const double t = x - static_cast<double>(i);
  const SunAngles& a = table_[i];
  const SunAngles& b = table_[i + 1];
  if (std::isnan(a.ascension) || std::isnan(b.ascension)) return false;
  angles = {a.ascension + t * (b.ascension - a.ascension),
            a.declination + t * (b.declination - a.declination)};
  return true;
}

SunAngles SunTrack::geocentricAngles(double utcSeconds) {
  SunAngles angles;
  if (shared_ && shared_->angles(utcSeconds, angles)) return angles;
  const Vector3 v = intermediate(utcSeconds);
  return {std::atan2(v[1], v[0]), std::atan2(v[2], std::sqrt(v[0] * v[0] + v[1] * v[1]))};
}

const Vector3& SunTrack::node(std::int64_t index) {
  if (shared_) {
    if (const Vector3* kept = shared_->find(index)) return *kept;
  }
  auto found = nodes_.find(index);
  if (found != nodes_.end()) return found->second;
  return nodes_
      .emplace(index, apparentSunIntermediate(static_cast<double>(index) * kSunNodeSpacingSeconds))
      .first->second;
}

Vector3 SunTrack::intermediate(double utcSeconds) {
  // Within the shared stretches the four nodes stand one after another.
  if (shared_) {
    const auto first =
        static_cast<std::int64_t>(std::floor(utcSeconds / kSunNodeSpacingSeconds)) - 1;
    if (const Vector3* four = shared_->findFour(first)) {
      return cubicPlace(utcSeconds, [four, first](std::int64_t index) -> const Vector3& {
        return four[index - first];
      });
    }
  }
  return cubicPlace(utcSeconds,
                    [this](std::int64_t index) -> const Vector3& { return node(index); });
}

double SunTrack::distance(double utcSeconds) {
  const Vector3 v = intermediate(utcSeconds);
  return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

Vector3 SunTrack::earthFixedDirection(double utcSeconds) {
  // 1. The geocentric place between the nodes.
  const Vector3 place = intermediate(utcSeconds);
  // 2. The earth's rotation angle turns it into earth-fixed axes (polar motion, a few tenths
  //    of an arcsecond, is left out).
  const double angle = earthRotationAngle(utcSeconds);
  const double c = std::cos(angle), s = std::sin(angle);
  const Vector3 earthFixed = {c * place[0] + s * place[1], -s * place[0] + c * place[1], place[2]};
  // 3. Seen from the site rather than from the earth's centre: up to 8.8 arcseconds.
  const Vector3& site = site_.position();
  Vector3 fromSite = {earthFixed[0] - site[0], earthFixed[1] - site[1], earthFixed[2] - site[2]};
  const double length =
      std::sqrt(fromSite[0] * fromSite[0] + fromSite[1] * fromSite[1] + fromSite[2] * fromSite[2]);
  for (double& component : fromSite) component /= length;
  return fromSite;
}

const std::vector<Vector3>& SunTrack::samples(double start, double step, int count) {
  if (start != samplesStart_ || step != samplesStep_ ||
      samples_.size() != static_cast<std::size_t>(count)) {
    samplesStart_ = start;
    samplesStep_ = step;
    samples_.clear();
    for (int i = 0; i < count; ++i) samples_.push_back(localDirection(start + i * step));
  }
  return samples_;
}

Vector3 SunTrack::localDirection(double utcSeconds) {
  return site_.toLocal(earthFixedDirection(utcSeconds));
}

}  // namespace kivron
