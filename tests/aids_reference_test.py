#!/usr/bin/env python3
"""The pointing aids of the built program against references of their own.

- The LNB skew against the polarisation geometry worked here from first principles: the
  site on the WGS 84 ellipsoid, the satellite on the geostationary radius, the earth's axis
  and the site's vertical projected across the line of sight. Sites north and south,
  satellites far east and far west.
- The sun outage windows of a 0.6 m Ku dish and a 3 m C dish against the sun of PyEphem
  (Debian's python3-ephem), an ephemeris of its own: at each window's start and end the
  sun's edge meets the half-power beam, its days are the days the sun comes that close, and
  the pass's peak is PyEphem's closest approach.

Usage: aids_reference_test.py path/to/kivron
Exits 77 (skipped) without PyEphem.
"""
import json
import math
import os
import subprocess
import sys
import tempfile
from datetime import datetime, timedelta, timezone

try:
    import ephem
except ImportError:
    print("skipped: PyEphem (python3-ephem) is not installed")
    sys.exit(77)

KIVRON = sys.argv[1]
A = 6378137.0
F = 1 / 298.257223563
E2 = F * (2 - F)
R_GEO = 42164172.0
SUN_RADIUS = 695700e3
AU = 149597870700.0
failures = 0
checks = 0


def check(ok, what):
    global failures, checks
    checks += 1
    if not ok:
        failures += 1
        print("FAIL:", what)


def site_position(lat, lon_east):
    phi, lam = math.radians(lat), math.radians(lon_east)
    n = A / math.sqrt(1 - E2 * math.sin(phi) ** 2)
    up = (math.cos(phi) * math.cos(lam), math.cos(phi) * math.sin(lam), math.sin(phi))
    return (n * up[0], n * up[1], n * (1 - E2) * up[2]), up


def unit(v):
    n = math.sqrt(sum(c * c for c in v))
    return tuple(c / n for c in v)


def dot(a, b):
    return sum(x * y for x, y in zip(a, b))


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def sight(lat, site_west, satellite_west):
    position, up = site_position(lat, -site_west)
    s = math.radians(-satellite_west)
    return unit((R_GEO * math.cos(s) - position[0], R_GEO * math.sin(s) - position[1],
                 -position[2])), up


def exact_skew(lat, site_west, satellite_west):
    u, up = sight(lat, site_west, satellite_west)
    across = lambda v: tuple(c - dot(v, u) * d for c, d in zip(v, u))
    b, a = across(up), across((0.0, 0.0, 1.0))
    angle = math.degrees(math.atan2(dot(cross(b, a), u), dot(b, a)))
    if angle > 90:
        angle -= 180
    if angle <= -90:
        angle += 180
    return angle


def local_direction(lat, lon_east, v):
    """An earth-fixed vector in the site's east, north, up axes."""
    phi, lam = math.radians(lat), math.radians(lon_east)
    east = (-math.sin(lam), math.cos(lam), 0.0)
    north = (-math.sin(phi) * math.cos(lam), -math.sin(phi) * math.sin(lam), math.cos(phi))
    up = (math.cos(phi) * math.cos(lam), math.cos(phi) * math.sin(lam), math.sin(phi))
    return (dot(v, east), dot(v, north), dot(v, up))


def run(*arguments):
    result = subprocess.run([KIVRON, *arguments], capture_output=True, text=True,
                            env=dict(os.environ, TZ="UTC"))
    if result.returncode != 0:
        raise SystemExit(f"kivron {' '.join(arguments)}: status {result.returncode}: "
                         f"{result.stderr}")
    return [json.loads(line) for line in result.stdout.splitlines()]


def iso(text):
    return datetime.strptime(text, "%Y-%m-%dT%H:%M:%SZ").replace(tzinfo=timezone.utc)


# Satellites across the whole arc, every 7 degrees: far east and far west of every site.
with tempfile.NamedTemporaryFile("w", suffix=".csv", delete=False) as catalogue:
    catalogue.write("label,longitude\nALIGN,0\n")
    for west in range(-180, 180, 7):
        catalogue.write(f"AT {west},{west}\n")
sites = [(33.7, 95.5), (51.5, 0.1), (-33.9, -151.2), (-77.85, -166.67), (64.8, 147.7),
         (-23.5, 46.6), (8.0, -80.0), (-8.0, 120.0)]

# 1. The skew.
for lat, west in sites:
    for site in run("--catalogue", catalogue.name, "--latitude", str(lat), "--longitude",
                    str(west), "--aids", "--date", "2026-12-24", "--format", "json"):
        far = 0
        for satellite in site["satellites"]:
            expected = exact_skew(lat, west, satellite["longitude"])
            shown = satellite["aids"]["skew"]
            check(abs(shown - expected) <= 0.05 + 1e-9 or abs(abs(shown) - 90) < 0.06,
                  f"skew at {lat} {west}, satellite {satellite['longitude']}: "
                  f"{shown} against {expected:.3f}")
            far = max(far, abs(satellite["longitude"] - west))
        check(far > 60, f"satellites far from {lat} {west}")


# 2. The outage windows against PyEphem.
def observer(lat, west):
    o = ephem.Observer()
    o.lat, o.lon = str(lat), str(-west)
    o.elevation = 0
    o.pressure = 0  # no refraction: the sun's centre where geometry puts it
    return o


def sun_and_limit(o, when, satellite_local, beam):
    o.date = ephem.Date(when.replace(tzinfo=None))
    sun = ephem.Sun(o)
    az, alt = float(sun.az), float(sun.alt)
    direction = (math.cos(alt) * math.sin(az), math.cos(alt) * math.cos(az), math.sin(alt))
    angle = math.degrees(math.acos(max(-1.0, min(1.0, dot(direction, satellite_local)))))
    radius = math.degrees(math.asin(SUN_RADIUS / (sun.earth_distance * AU)))
    return angle, beam / 2 + radius


def closest(o, satellite_local, beam, around):
    """PyEphem's closest approach within 20 minutes of `around`: a golden section."""
    low, high = around - timedelta(minutes=20), around + timedelta(minutes=20)
    ratio = (math.sqrt(5) - 1) / 2
    f = lambda t: sun_and_limit(o, t, satellite_local, beam)[0]
    while (high - low).total_seconds() > 0.2:
        a, b = high - (high - low) * ratio, low + (high - low) * ratio
        if f(a) < f(b):
            high = b
        else:
            low = a
    middle = low + (high - low) / 2
    return middle, f(middle)


dishes = [("0.6", "Ku", 0.6, 12.0), ("3", "C", 3.0, 4.0)]
outage_sites = [(33.7, 95.5, [93.5, 140.0, 60.0]), (-33.9, -151.2, [-156.0, -110.0, 170.0])]
for size, band, diameter, frequency in dishes:
    beam = 70 * (299792458.0 / (frequency * 1e9)) / diameter
    for lat, west, longitudes in outage_sites:
        with tempfile.NamedTemporaryFile("w", suffix=".csv", delete=False) as few:
            few.write("label,longitude\nALIGN,0\n")
            for longitude in longitudes:
                few.write(f"AT {longitude},{longitude}\n")
        [site] = run("--catalogue", few.name, "--latitude", str(lat), "--longitude", str(west),
                     "--aids", "--date", "2026-12-24", "--format", "json", "--dish", size,
                     "--band", band)
        check(abs(site["aids"]["beam_width"] - beam) < 0.006, f"beam of {size} m {band}")
        o = observer(lat, west)
        for satellite in site["satellites"]:
            u, _ = sight(lat, west, satellite["longitude"])
            local = local_direction(lat, -west, u)
            for pass_name in ("spring", "autumn"):
                what = f"{size} m {band} at {lat} {west}, {satellite['label']}, {pass_name}"
                windows = satellite["aids"][f"{pass_name}_outage_windows"]
                check(len(windows) >= 3, f"{what}: {len(windows)} days")
                peak = iso(satellite["aids"][f"{pass_name}_outage_utc"])
                when, angle = closest(o, local, beam, peak)
                check(abs((when - peak).total_seconds()) <= 2,
                      f"{what}: peak {peak} against {when}")
                days = []
                for window in windows:
                    start, end = (iso(t) for t in window.split("/"))
                    days.append(start.date())
                    for edge, name in ((start, "start"), (end, "end")):
                        # The seconds are rounded: the sun's edge within what it moves in 1 s.
                        edge_angle, limit = sun_and_limit(o, edge, local, beam)
                        check(abs(edge_angle - limit) < 0.0045,
                              f"{what}: {name} {edge}: {edge_angle:.4f} against {limit:.4f}")
                    _, inside = closest(o, local, beam, start + (end - start) / 2)
                    check(inside < sun_and_limit(o, start, local, beam)[1],
                          f"{what}: the sun inside on {start.date()}")
                # The days either side: the sun stays outside the beam.
                for offset, edge in ((-1, windows[0]), (1, windows[-1])):
                    start = iso(edge.split("/")[0]) + timedelta(days=offset)
                    guess = start + (iso(edge.split("/")[1]) - iso(edge.split("/")[0])) / 2
                    _, nearest = closest(o, local, beam, guess)
                    limit = sun_and_limit(o, guess, local, beam)[1]
                    check(nearest > limit - 0.002,
                          f"{what}: the day {'before' if offset < 0 else 'after'}: "
                          f"{nearest:.4f} within {limit:.4f}")
                check(all((b - a).days == 1 for a, b in zip(days, days[1:])),
                      f"{what}: days one after another")

print(f"{checks - failures} passed, {failures} failed")
sys.exit(1 if failures else 0)
