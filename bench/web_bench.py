#!/usr/bin/python3
"""The browser version's weight and speed in headless Chromium.

  page weight: index.html, page.js, vok.js and vok.wasm, each compressed with gzip -9
               (goal: under 600 KB together)
  first frame: from the start of loading the page to the first frame drawn, served from
               localhost (goal: under 1 s)
  CPU:         the page's main thread (Chromium's TaskDuration) and all Chromium processes
               together, over 10 s of the intro's show and of the form waiting for a key on
               its first page
               (goals: under 10% and under 2% of a core)

Usage: bench/web_bench.py [WWW]   (default build/web/www, a Release build)
"""
import gzip
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), 'web', 'tests'))
import chromium  # noqa: E402


def chromium_ticks():
    """CPU clock ticks used so far by every chromium process."""
    total = 0
    for pid in os.listdir('/proc'):
        if not pid.isdigit():
            continue
        try:
            with open(f'/proc/{pid}/comm') as f:
                if 'chrom' not in f.read():
                    continue
            with open(f'/proc/{pid}/stat') as f:
                fields = f.read().rsplit(')', 1)[1].split()
            total += int(fields[11]) + int(fields[12])
        except OSError:
            pass
    return total


def main():
    www = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else 'build/web/www')
    total = 0
    for name in ('index.html', 'page.js', 'vok.js', 'vok.wasm'):
        with open(os.path.join(www, name), 'rb') as f:
            size = len(gzip.compress(f.read(), 9))
        total += size
        print(f'{name:12} {size / 1024:8.1f} KB gzipped')
    print(f'{"page weight":12} {total / 1024:8.1f} KB gzipped (goal: under 600 KB)')

    site = chromium.Site(www)
    url = site.url
    driver = chromium.start()
    hz = os.sysconf('SC_CLK_TCK')
    try:
        firsts = []
        for _ in range(3):
            driver.get(url + '?program=vgaintro')
            end = time.time() + 10
            while time.time() < end and not driver.execute_script('return window.vok && window.vok.firstFrameMs'):
                time.sleep(0.02)
            firsts.append(driver.execute_script('return window.vok.firstFrameMs'))
        print(f'first frame  {min(firsts):8.0f} ms best of 3, {max(firsts):.0f} ms worst (goal: under 1000 ms)')

        driver.execute_cdp_cmd('Performance.enable', {})
        for label, query, settle in (('intro show', '?program=vgaintro', 4), ('form waiting', '?program=vokapp&keys=x', 4)):
            driver.get(url + query)
            time.sleep(settle)
            before = {m['name']: m['value'] for m in driver.execute_cdp_cmd('Performance.getMetrics', {})['metrics']}
            ticks = chromium_ticks()
            start = time.time()
            time.sleep(10)
            after = {m['name']: m['value'] for m in driver.execute_cdp_cmd('Performance.getMetrics', {})['metrics']}
            wall = time.time() - start
            used = (chromium_ticks() - ticks) / hz
            task = after['TaskDuration'] - before['TaskDuration']
            print(f'{label:12} page main thread {task / wall * 100:5.1f}% of a core, '
                  f'all chromium processes {used / wall * 100:5.1f}%')
    finally:
        driver.quit()
        site.close()


if __name__ == '__main__':
    main()
