#!/usr/bin/python3
"""An independent double-precision integration of the fragment's equations of
motion, for checking the figures a whole run shows. It follows the physics,
not the program's order of rounding, so it agrees to within the step's error."""

import math


def prepare(entries):
    """Launch state and air from the fourteen entries, all in double."""
    (x, y, angle, speed, air_c, propellant_c, pressure, humidity, form,
     mass, density, range_wind, cross_wind, step) = entries
    diameter = 1.241 * (mass / density) ** (1.0 / 3.0)
    coefficient = diameter ** 2 * form * 1000.0 / mass
    temp_k = air_c + 273.15
    vapour = humidity
    if 273.16 < temp_k <= 327.15:
        vapour = humidity * 7.50187 * math.exp(19.04 * (1 - 280.07 / temp_k))
    elif 255.15 < temp_k < 273.15:
        vapour = humidity * 7.50187 * math.exp(22.024 * (1 - 279.24 / temp_k))
    virtual_k = temp_k / (1 - 0.3785 * vapour / pressure)
    corrected = speed + (propellant_c - 21.0) * speed * 0.0014
    theta = math.radians(angle)
    relative = math.sqrt(corrected ** 2 + range_wind ** 2
                         - 2 * corrected * range_wind * math.cos(theta))
    u = relative * math.cos(theta)
    p = math.tan(theta) / (1 - range_wind / (math.cos(theta) * corrected))
    return dict(x=x, y=y, u=u, p=p, t=0.0, step=step, coefficient=coefficient,
                pressure=pressure, virtual_k=virtual_k, range_wind=range_wind,
                cross_wind=cross_wind, speed=speed, angle=angle)


def derivatives(state, u, p, y):
    v = u * math.sqrt(p * p + 1)
    density = ((state["virtual_k"] - 0.006328 * y) / state["virtual_k"]) ** 4.4
    drag = (state["coefficient"] * state["pressure"] / 760.0
            * math.sqrt(288.15 / state["virtual_k"]) * density * 2.7189e-4 * v)
    return (-drag, -9.80665 / (u * u), p, 1.0 / u)


def integrate(entries, max_steps=10_000_000):
    s = prepare(entries)
    x, u, p, y, t, h = s["x"], s["u"], s["p"], s["y"], s["t"], s["step"]
    vertex = (0.0, 0.0)
    for _ in range(max_steps):
        k1 = derivatives(s, u, p, y)
        k2 = derivatives(s, u + h / 2 * k1[0], p + h / 2 * k1[1], y + h / 2 * k1[2])
        k3 = derivatives(s, u + h / 2 * k2[0], p + h / 2 * k2[1], y + h / 2 * k2[2])
        k4 = derivatives(s, u + h * k3[0], p + h * k3[1], y + h * k3[2])
        before = p
        increments = [h / 6 * (a + 2 * b + 2 * c + d) for a, b, c, d in zip(k1, k2, k3, k4)]
        x += h
        u, p, y, t = (u + increments[0], p + increments[1], y + increments[2],
                      t + increments[3])
        if abs(p) < 1e-4 or (before >= 1e-4 and p <= -1e-4):
            vertex = (t * s["range_wind"] + x, y)
        if x > 10 and y <= 0.005:
            break
    return dict(range=s["range_wind"] * t + x - y / p, time=t,
                speed=u * math.sqrt(p * p + 1),
                angle=math.degrees(math.atan(p)), vertex=vertex,
                coefficient=s["coefficient"])


def integrate_in_time(entries, dt=0.002, max_time=2000.0):
    """The same equations over time instead of horizontal distance, RK4 at a
    fixed time step DT: they hold however steep the path, where a step over
    distance overshoots. The landing is interpolated to height 0; the speed
    there is relative to the air. None for a path that comes down short of
    10 m (the stop rule then flies it on below ground) or not at all in MAX_TIME."""
    s = prepare(entries)
    vx = s["u"]
    vy = s["p"] * s["u"]

    def drag(y, v):
        base = max((s["virtual_k"] - 0.006328 * y) / s["virtual_k"], 0.0)
        return (s["coefficient"] * s["pressure"] / 760.0 * math.sqrt(288.15 / s["virtual_k"])
                * base ** 4.4 * 2.7189e-4 * v)

    def rates(state):
        x, y, vx, vy = state
        k = drag(y, math.hypot(vx, vy))
        return (vx, vy, -k * vx, -9.80665 - k * vy)

    state, t = (s["x"], s["y"], vx, vy), 0.0
    while t < max_time:
        a = rates(state)
        b = rates(tuple(v + dt / 2 * d for v, d in zip(state, a)))
        c = rates(tuple(v + dt / 2 * d for v, d in zip(state, b)))
        e = rates(tuple(v + dt * d for v, d in zip(state, c)))
        after = tuple(v + dt / 6 * (p + 2 * q + 2 * r + w)
                      for v, p, q, r, w in zip(state, a, b, c, e))
        if after[1] <= 0 < state[1]:
            if after[0] <= 10:
                return None
            share = state[1] / (state[1] - after[1])
            x, _, vx, vy = (v + share * (w - v) for v, w in zip(state, after))
            time = t + share * dt
            return dict(range=x + s["range_wind"] * time, time=time, speed=math.hypot(vx, vy))
        state, t = after, t + dt
    return None


if __name__ == "__main__":
    import sys
    values = [float(v) for v in sys.argv[1:]]
    print(integrate(values))
